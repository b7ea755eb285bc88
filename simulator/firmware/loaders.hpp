#pragma once

#include "simulator/firmware/fpga_loader.hpp"
#include "simulator/firmware/gnss_receiver.hpp"
#include "simulator/firmware/mcu_bootloader.hpp"

namespace vexo::sim {

// The three parts of the instrument that take new firmware, and which USB frame goes to which.
struct Loaders {
    // False if the frame is an ordinary instruction, which also means that the bootloader has been given up.
    bool TakeFrame(ByteView frame);

    // These return what the host is to read.
    Bytes TakePassThrough(ByteView frame, std::uint16_t wait_ms);
    Bytes Acknowledgement();

    McuBootloader mcu;
    FpgaLoader fpga;
    GnssReceiver gnss;
};

}  // namespace vexo::sim
