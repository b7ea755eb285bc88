// The microcontroller's bootloader takes a file as YMODEM blocks, each in a USB frame and without its CRC.
#pragma once

#include <optional>
#include <string>

#include "core/firmware/loader.hpp"
#include "support/clock.hpp"

namespace vexo {

// A file that is known to be fit for sending.
struct McuFile {
    UsbFrame header;
    FirmwareImage image;
};

// Nothing if the file cannot be read, is empty or too large, or if its path and size overflow the header
// block.
std::optional<McuFile> ReadMcuFile(const std::string& path);

// One whole transfer, from entering the bootloader to leaving it. Fails with RC_BusTransferFailed.
Status FwUpdate_DownloadMCUFile(UsbDevice& device, const McuFile& file, const Wait& wait);

}  // namespace vexo
