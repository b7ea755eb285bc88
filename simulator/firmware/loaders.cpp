/*
 * Sorts firmware traffic by the first byte of a frame and hands it to the loader concerned. The
 * MCU bootloader and the FPGA loader share one acknowledgement read, and whether the bootloader is
 * running decides who answers.
 */
#include "simulator/firmware/loaders.hpp"

#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

enum FrameCode : std::uint8_t {
    kYmodemBlock = 1,
    kEnterBootloader = 12,
    kFpgaData = 254,
    kFpgaCommand = 255
};

}  // namespace

bool Loaders::TakeFrame(ByteView frame) {
    switch (frame[0]) {
        case kEnterBootloader:
            RequireZeros(frame.subspan(1), "the call of the bootloader is not padded with zeros");
            mcu.Enter();
            return true;
        case kYmodemBlock: mcu.TakeBlock(frame); return true;
        case kFpgaData: fpga.TakeData(frame); return true;
        case kFpgaCommand: fpga.TakeCommand(frame); return true;
        // An ordinary instruction gives the acknowledgement reads back to the FPGA loader.
        default: mcu.Leave(); return false;
    }
}

Bytes Loaders::TakePassThrough(ByteView frame, std::uint16_t wait_ms) {
    return frame[0] == '$' ? gnss.TakeFrame(frame, wait_ms) : mcu.TakePassThrough(frame, wait_ms);
}

Bytes Loaders::Acknowledgement() {
    // While the bootloader runs, these reads do not advance the FPGA loader's stages.
    return mcu.Running() ? mcu.Acknowledgement() : Bytes{fpga.ReadStatus()};
}

}  // namespace vexo::sim
