// The simulated USB bus needs umockdev's library loaded ahead of the C library.
#pragma once

namespace vexo::sim {

// Call first in main: starts the program over with that library preloaded, and returns in the new image.
// It does nothing if VEXO_TEST_NO_USB is set.
void RestartWithUsb(char** argv);

bool UsbAvailable();

}  // namespace vexo::sim
