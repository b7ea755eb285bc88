// The GNSS receiver and the oscillator that it disciplines.
#pragma once

#include <span>

#include "core/bus/bus.hpp"

namespace vexo {

using GNSSSatDate = std::span<std::uint8_t, 8>;

struct GnssTime {
    std::uint16_t hour, minute, second;
    std::uint16_t year, month, day;
};

GnssTime Device_AnysisGNSSTime(double packed);

GNSSInfo Device_GetGNSSInfo(const DeviceState& state, std::uint16_t altitude);
void Device_GetGNSS_SatDate(const PacketInfo& packet, GNSSSatDate date);

[[nodiscard]] Status Device_GetGNSSInfo_Realtime(Bus& bus, GNSSInfo& info);
[[nodiscard]] Status Device_GetGNSSAltitude_Realtime(Bus& bus, std::uint16_t& altitude);
[[nodiscard]] Status Device_GetGNSS_SatDate_Realtime(Bus& bus, GNSSSatDate date);

}  // namespace vexo
