// The three firmware updates. Each opens a USB link of its own; vexo/firmware.h says what they return.
#pragma once

#include <cstdint>
#include <string>

#include "support/clock.hpp"
#include "support/status.hpp"

namespace vexo {

Status Device_MCUFirmwareUpdate(std::uint32_t device_index, const std::string& path, const Wait& wait);
Status Device_FPGAFirmwareUpdate(std::uint32_t device_index, const std::string& path);
Status Device_GNSSFirmwareUpdate(std::uint32_t device_index, const std::string& path, const Wait& wait);

}  // namespace vexo
