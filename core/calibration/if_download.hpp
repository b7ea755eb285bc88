// The IF flatness tables that the instrument applies itself.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/bus/protocol.hpp"
#include "core/calibration/receiver_calibration.hpp"

namespace vexo {

using LinearIfTable = std::span<const float, IfaCalData::kDownloadPoints>;
using PackedIfTable = std::array<std::uint8_t, 3 * IfaCalData::kDownloadPoints>;

// 24-bit fixed point, relative to the first value.
PackedIfTable Device_PackIFCalTable24(LinearIfTable linear, bool old_firmware);

struct IfTableTransfer {
    InstructionCode instruction;
    PackedIfTable payload;
};

struct IfDownload {
    std::vector<IfTableTransfer> transfers;  // in the order they are sent
    IfDownloadState state;                   // to be kept once they all have been
};

IfDownload PlanIfDownload(const IfaCalData& ifa, Temperature temperature);

// By how many points the group-B response has moved from the table that the instrument holds.
// Its low 16 bits are the temperature slope word of the receiver record.
std::int32_t IfTemperatureShift(const ReceiverCalibration& calibration, Temperature temperature,
                                unsigned if_gain_row);

// Turns a measured response into the table that flattens it, with its smallest value 1.
// The two may be the same array.
void Device_GenerateLinearIFCalibration(std::span<const float, IfaCalData::kDownloadPoints> response_db,
                                        std::span<float, IfaCalData::kDownloadPoints> linear);

}  // namespace vexo
