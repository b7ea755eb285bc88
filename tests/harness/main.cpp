/*
 * Hands argv to RestartWithUsb before InitGoogleMock strips its own flags, then runs the tests.
 */
#include <gmock/gmock.h>

#include "simulator/usb/preload.hpp"

int main(int argc, char** argv) {
    vexo::sim::RestartWithUsb(argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
