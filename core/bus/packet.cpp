/*
 * Splits a received buffer into header, body and trailer, and turns the outer two into a
 * PacketInfo. DecodePacket checks the header first, because its total length tells where the
 * trailer lies and its type tells how to read the trailer. The body is not copied: it points into
 * the received buffer and is valid only as long as that is. DescribePacket works later, from the
 * decoded info alone.
 */
#include "core/bus/packet.hpp"

#include "support/numeric.hpp"

namespace vexo {
namespace {

struct Framing {
    std::uint32_t sync;
    std::uint32_t total_bytes;
};

// Fills `info` before anything has been checked, and hands back the two values that only the check
// needs. The caller must have made sure that a whole header is there. Each satellite date half
// lies in two pairs of bytes with a gap between them, so it is gathered byte by byte.
Framing DecodeHeader(const WireReader& field, PacketInfo& info) {
    field(0x04, info.device.UID);
    field(0x0C, info.device.Model);
    field(0x0E, info.sat_date_a[0]);
    field(0x0F, info.sat_date_a[1]);
    field(0x10, info.device.HardwareVersion);
    field(0x12, info.sat_date_a[2]);
    field(0x13, info.sat_date_a[3]);
    field(0x14, info.device.MCUFirmwareVersion);
    field(0x18, info.device.FPGAFirmwareVersion);
    field(0x1C, info.type);
    field(0x1E, info.sat_date_b[0]);
    field(0x1F, info.sat_date_b[1]);
    field(0x22, info.sat_date_b[2]);
    field(0x23, info.sat_date_b[3]);
    field(0x28, info.payload_bytes);
    field(0x30, info.sample_counter);
    return {.sync = field.Get<std::uint32_t>(0x00), .total_bytes = field.Get<std::uint32_t>(0x24)};
}

void DecodeState(const WireReader& field, PacketInfo& info) {
    DeviceState& state = info.state;
    field(0x04, state.Temperature);
    field(0x06, info.altitude);
    field(0x08, state.StatusWord);
    field(0x0A, state.GNSSFlags);
    field(0x0C, state.OverRangeWord);
    field(0x0C, state.ConditionWord);
    field(0x0E, state.StateWordB);
    // The wire carries a 64-bit integer, which is converted here; above 2^53 a double can no
    // longer hold every count.
    state.GNSSTime = static_cast<double>(field.Get<std::uint64_t>(0x10));
    field(0x18, state.GNSSLatitude);
    field(0x1C, state.GNSSLongitude);
    field(0x20, state.GainCodeWord);
    field(0x22, state.ClockTerm2);
    field(0x24, state.Frequency);
    field(0x2C, state.BandAndPathWord);
    field(0x30, state.StateWordA);
    field(0x34, state.ClockTerm1);
    field(0xB0, info.uid_extension);
}

// The overloads read the same stretch of the trailer in different ways: the bytes at 0x38 are a
// hop index here, a sample format in an IqBlock and a bin count in a RealTimeBlock. Only the
// packet's type tells which one applies.
void DecodeBlock(const WireReader& field, HopBlock& hop) {
    field(0x38, hop.hop_index);
    field(0x3C, hop.hop_count);
    field(0x40, hop.frame_index);
    field(0x44, hop.normaliser);
    field(0x48, hop.bins);
    field(0x4C, hop.average_count);
    field(0x4E, hop.frame_count);
    field(0x50, hop.averaging_mode);
    field(0x52, hop.data_type);
    field(0x56, hop.bandwidth_divider);
    field(0x60, hop.hop_width_hz);
    field(0x6C, hop.bin_detector);
    field(0x70, hop.value_count);
    field(0x78, hop.sample_format);
    field(0x7C, hop.peak);
    field(0x80, hop.peak_index);
    field(0x84, hop.packets_per_frame);
    field(0x88, hop.average_weight);
    field(0x8C, hop.bins_per_point);
    field(0x90, hop.index_mode);
}

void DecodeBlock(const WireReader& field, IqBlock& iq) {
    field(0x38, iq.sample_format);
    field(0x3C, iq.sample_count);
    field(0x44, iq.peak);
    field(0x48, iq.peak_index);
}

void DecodeBlock(const WireReader& field, DetectorBlock& detector) {
    field(0x40, detector.point_count);
    field(0x48, detector.peak);
    field(0x4C, detector.peak_index);
}

void DecodeBlock(const WireReader& field, RealTimeBlock& real_time) {
    field(0x38, real_time.valid_bins);
    field(0x3C, real_time.bins_per_point);
    field(0x40, real_time.bin_detector);
    field(0x44, real_time.peak_code);
    field(0x48, real_time.peak_index);
}

void DecodeBlock(const WireReader& field, AnalyserBlock& analyser) {
    field(0x38, analyser.point_index);
    field(0x44, analyser.sample_count);
}

void DecodeEvents(const WireReader& field, bool real_time, TriggerInfo& trigger) {
    constexpr std::uint32_t kValueBias = 14;
    field(0xC8, trigger.TimeStamp);
    field(0xD0, trigger.EventCount);
    field(0xD2, trigger.EventWord);
    // EventCount stays as sent, so it can exceed the entries filled here. The trailer has room for
    // 25 events: the value words run from 0xD4 to 0x138, and 25 times of 8 bytes then end at 512,
    // the trailer's size.
    for (std::size_t i = 0; i < std::min<std::size_t>(trigger.EventCount, VEXO_MAX_TRIGGER_EVENTS); ++i) {
        const auto word = field.Get<std::uint32_t>(0xD4 + 4 * i);
        // For a word of 0x80000012 the low 31 bits are 18, which gives 4. In a real-time packet
        // that becomes 4 * 4 + 3 = 19, the last of the codes 16 to 19 in that word. A value of 0
        // stays 0 in both cases.
        const std::uint32_t value = Bits(word, 0, 31) - kValueBias;
        // The instrument counts 32-bit words, and a real-time word holds four level codes.
        trigger.EventValues[i] = real_time && value != 0 ? value * 4 + 3 : value;
        // The top bit is stored as 1 or 255, never as 0, so a filled entry differs from a cleared
        // one.
        trigger.EventFlags[i] = Bits(word, 31) != 0 ? 1 : 255;
        field(0x138 + 8 * i, trigger.EventTimes[i]);
    }
}

// Needs `info.type` from the header. A type without a case still gives RC_Ok, with the state
// decoded and the typed blocks left at zero.
Status Bus_ParsePacketTrailer(const WireReader& trailer, PacketInfo& info) {
    if (trailer.Get<std::uint32_t>(0x00) != kTrailerSync) return RC_PacketMismatch;
    DecodeState(trailer, info);
    // In an IQ packet analyser.sample_count has the same bytes as iq.peak, so this block means
    // something only to a caller that started the analyser.
    DecodeBlock(trailer, info.analyser);
    switch (info.type) {
        case PacketType::kSpectrum:
        case PacketType::kRawSamples: DecodeBlock(trailer, info.hop); break;
        case PacketType::kIqStream:
            DecodeBlock(trailer, info.iq);
            DecodeEvents(trailer, false, info.trigger);
            break;
        case PacketType::kPowerDetector:
            DecodeBlock(trailer, info.detector);
            DecodeEvents(trailer, false, info.trigger);
            break;
        case PacketType::kRealTimeSpectrum:
        case PacketType::kRealTimeSpectrumB:
            DecodeBlock(trailer, info.real_time);
            DecodeEvents(trailer, true, info.trigger);
            break;
    }
    return RC_Ok;
}

}  // namespace

// Clears `packet` first, so nothing of an earlier packet survives. After a mismatch it may still
// hold header fields or a body, so the status must be checked before either is used.
Status DecodePacket(MutableBytes received, Packet& packet) {
    packet = {};
    if (received.size() < kPacketOverheadBytes) return RC_PacketMismatch;

    const auto [sync, total_bytes] = DecodeHeader(WireReader(received), packet.info);
    // The order matters: total_bytes must be known to be at least 568 before the overhead is taken
    // off. With 100 the unsigned difference would wrap to a huge number, and any smaller payload
    // length would pass.
    if (sync != kHeaderSync || total_bytes < kPacketOverheadBytes || total_bytes > received.size() ||
        packet.info.payload_bytes > total_bytes - kPacketOverheadBytes) {
        return RC_PacketMismatch;
    }
    // A total of 16384 leaves a body of 15816 bytes and puts the trailer at 15872. Received bytes
    // past the total are ignored.
    packet.body = received.subspan(kHeaderBytes, total_bytes - kPacketOverheadBytes);
    return Bus_ParsePacketTrailer(WireReader(received.first(total_bytes).last(kTrailerBytes)), packet.info);
}

// The time stamp is in seconds: clock terms of 1'000'000 and 200 make 100'000'000 ticks a second,
// so a counter of 50'000'000 gives 0.5.
void DescribePacket(const PacketInfo& info, MeasAuxInfo& aux) {
    const DeviceState& state = info.state;
    // The product wraps in 32 bits, and the halving drops the odd tick.
    const std::uint32_t ticks_per_second = state.ClockTerm1 * state.ClockTerm2 / 2;
    aux.Temperature = state.Temperature;
    aux.StatusWord = state.StatusWord;
    aux.ConditionWord = state.ConditionWord;
    aux.GainCodeWord = state.GainCodeWord;
    aux.BandAndPathWord = state.BandAndPathWord;
    // Without a tick rate there is no time to give, and 0 keeps the record finite.
    aux.TimeStamp = ticks_per_second == 0 ? 0 : static_cast<double>(info.sample_counter) / ticks_per_second;
    aux.GNSSTime = state.GNSSTime;
    aux.GNSSLatitude = state.GNSSLatitude;
    aux.GNSSLongitude = state.GNSSLongitude;
}

}  // namespace vexo
