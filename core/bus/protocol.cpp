/*
 * Reads typed values out of the raw bytes of register replies, each at a fixed byte offset.
 * Nothing in a reply tells which register it came from, so the caller must pair each query with
 * its decoder. The functions keep no state and report no errors.
 */
#include "core/bus/protocol.hpp"

#include "support/numeric.hpp"

namespace vexo {

StatusRegister DecodeStatusRegister(const RegisterQueryReply& reply) {
    const WireReader field(reply);
    // Only bit 0 of the first word counts as ready; the other bits are dropped.
    return {.ready = Bits(field.Get<std::uint16_t>(0), 0) != 0,
            .temperature = field.Get<std::int16_t>(2),
            .status_word = field.Get<std::uint16_t>(4)};
}

DeviceInfo DecodeDeviceInfo(Bytes reply) {
    const WireReader field(reply);
    DeviceInfo info{};
    field(0, info.UID);
    field(8, info.Model);
    field(10, info.HardwareVersion);
    field(12, info.MCUFirmwareVersion);
    field(16, info.FPGAFirmwareVersion);
    return info;
}

// These offsets differ from those of the packet trailer, although both fill a DeviceState, so a
// change to one layout does not carry over to the other.
void DecodeDeviceState(const RegisterQueryReply& reply, DeviceState& state) {
    const WireReader field(reply);
    field(0, state.Temperature);
    field(2, state.StatusWord);
    field(4, state.ConditionWord);
    state.GNSSTime = static_cast<double>(field.Get<std::uint64_t>(6));
    field(14, state.GNSSLatitude);
    field(18, state.GNSSLongitude);
    field(22, state.GainCodeWord);
    field(24, state.Frequency);
    field(32, state.BandAndPathWord);
    field(36, state.StateWordA);
    field(40, state.ClockTerm1);
    field(46, state.ClockTerm2);
    field(48, state.GNSSFlags);
}

std::uint16_t DecodeAltitude(const RegisterQueryReply& reply) {
    return WireReader(reply).Get<std::uint16_t>(50);
}

std::uint32_t DecodeUidExtension(const RegisterQueryReply& reply) {
    return WireReader(reply).Get<std::uint32_t>(0);
}

SatDateHalf DecodeSatDateHalf(const RegisterQueryReply& reply) {
    return WireReader(reply).Get<SatDateHalf>(0);
}

std::uint32_t DecodeDownloadAddress(const RegisterQueryReply& reply) {
    // Byte 16 is the ninth 16-bit word of the reply.
    return WireReader(reply).Get<std::uint32_t>(16);
}

}  // namespace vexo
