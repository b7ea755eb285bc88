#include "core/device/gnss.hpp"

#include "core/bus/state_words.hpp"

namespace vexo {
namespace {

// Where the four bytes of each register go in the date that the host gets.
using Places = std::array<std::size_t, 4>;
constexpr Places kPlacesOfA{0, 7, 6, 5};
constexpr Places kPlacesOfB{1, 4, 3, 2};

void Scatter(const SatDateHalf& half, const Places& places, GNSSSatDate date) {
    for (std::size_t i = 0; i < half.size(); ++i) date[places[i]] = half[i];
}

// The decimal number AABBCC as AA, BB and CC.
std::array<std::uint16_t, 3> DigitPairs(std::uint32_t number) {
    return {static_cast<std::uint16_t>(number / 10000), static_cast<std::uint16_t>(number / 100 % 100),
            static_cast<std::uint16_t>(number % 100)};
}

}  // namespace

GnssTime Device_AnysisGNSSTime(double packed) {
    const auto word = Truncate<std::uint64_t>(packed);
    const auto [hour, minute, second] = DigitPairs(static_cast<std::uint32_t>(word));
    const auto [day, month, year] = DigitPairs(static_cast<std::uint32_t>(word >> 32));
    return {hour, minute, second, static_cast<std::uint16_t>(2000 + year), month, day};
}

GNSSInfo Device_GetGNSSInfo(const DeviceState& state, std::uint16_t altitude) {
    const GnssFlags flags(state);
    const GnssTime time = Device_AnysisGNSSTime(state.GNSSTime);
    return {
        .Latitude = state.GNSSLatitude,
        .Longitude = state.GNSSLongitude,
        .Altitude = altitude,
        .Satellites = flags.Satellites(),
        .StatusBit1 = flags.StatusBit1(),
        .StatusBit0 = flags.StatusBit0(),
        .DOCXOMode = flags.DocxoMode(),
        .AntennaState = flags.AntennaState(),
        .Hour = time.hour,
        .Minute = time.minute,
        .Second = time.second,
        .Year = time.year,
        .Month = time.month,
        .Day = time.day,
    };
}

void Device_GetGNSS_SatDate(const PacketInfo& packet, GNSSSatDate date) {
    Scatter(packet.sat_date_a, kPlacesOfA, date);
    Scatter(packet.sat_date_b, kPlacesOfB, date);
}

Status Device_GetGNSSInfo_Realtime(Bus& bus, GNSSInfo& info) {
    RegisterQueryReply reply;
    VEXO_TRY(Bus_Query(bus, Reg_DeviceStateWithAltitude, reply));
    DeviceState state{};
    DecodeDeviceState(reply, state);
    info = Device_GetGNSSInfo(state, DecodeAltitude(reply));
    return RC_Ok;
}

Status Device_GetGNSSAltitude_Realtime(Bus& bus, std::uint16_t& altitude) {
    GNSSInfo info;
    VEXO_TRY(Device_GetGNSSInfo_Realtime(bus, info));
    altitude = info.Altitude;
    return RC_Ok;
}

Status Device_GetGNSS_SatDate_Realtime(Bus& bus, GNSSSatDate date) {
    RegisterQueryReply reply;
    VEXO_TRY(Bus_Query(bus, Reg_GNSSSatDateA, reply));
    Scatter(DecodeSatDateHalf(reply), kPlacesOfA, date);
    VEXO_TRY(Bus_Query(bus, Reg_GNSSSatDateB, reply));
    Scatter(DecodeSatDateHalf(reply), kPlacesOfB, date);
    return RC_Ok;
}

}  // namespace vexo
