/*
 * Reads the receiver record from fixed byte offsets into typed settings and refuses values that
 * cannot be acted on. `DecodeRecord` takes the shared fields and is the one that checks the
 * record's length, so it belongs before the others. The tails overlap: byte 140 is an averaging
 * mode, a sample format or a detector, depending on the output. A tail decoder's result therefore
 * means something only for its own kind of record.
 */
#include "simulator/receiver/record.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "simulator/packet.hpp"
#include "simulator/protocol.hpp"
#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

using std::int16_t, std::int64_t, std::int8_t, std::uint16_t, std::uint32_t, std::uint64_t, std::uint8_t;

// 2 MiB, or 2,097,152 bytes; a packet of exactly this size still passes.
constexpr std::size_t kMaxPacketBytes = 2 << 20;
constexpr uint32_t kMaxDecimation = 4096;

FrameRule DecodeFrameRule(ByteView bytes) {
    const FrameRule rule{
        .averaging = Get<Averaging>(bytes, 140),
        .detector = Get<FrameDetector>(bytes, 141),
        .averages = Get<uint16_t>(bytes, 142),
        .frames = Get<uint16_t>(bytes, 144),
        .last_weight = Get<float>(bytes, 148),
    };
    Require(rule.averaging <= Averaging::kPower, "unknown averaging mode");
    // One range check is enough because the detector codes run from 3 to 9 without a hole.
    Require(
        rule.detector >= FrameDetector::kAveragingOnly && rule.detector <= FrameDetector::kMaximumAndMinimum,
        "unknown frame detector");
    // The product is zero when either factor is, so this refuses both zero averages and zero
    // frames.
    Require(rule.Ffts() > 0, "no frames to combine");
    return rule;
}

// The option bits sit in the shared byte 24, but the shift and the keys move with the tail: bytes
// 172 and 176 in a sweep, 176 and 180 in a real-time record.
FlatnessRule DecodeFlatnessRule(ByteView bytes, std::size_t shift_offset) {
    const auto options = Get<uint8_t>(bytes, 24);
    const auto filter_keys = Get<uint32_t>(bytes, shift_offset + 4);
    // Without bit 0x80 the key word may be a leftover, so it is dropped instead of being passed on
    // as keys.
    return {
        .bypassed = (options & 0x02) != 0,
        .smoothed = (options & 0x10) != 0,
        .filter_keys = (options & 0x80) != 0 ? std::optional(filter_keys) : std::nullopt,
        .group_b_shift = Get<int16_t>(bytes, shift_offset),
    };
}

// Everything about a hop except where it is tuned. Sweeps and band scans share it; the first
// frequency, the step and the number of hops keep their zero defaults.
SweepSettings DecodeHopContents(ByteView bytes) {
    const SweepSettings sweep{
        .divider = Get<uint8_t>(bytes, 166),
        .dwell_us = Get<uint32_t>(bytes, 8),
        .packets_per_frame = Get<uint32_t>(bytes, 136),
        .values = Get<uint32_t>(bytes, 160),
        .reports_positions = Get<uint16_t>(bytes, 146) == 1,
        .format = Get<uint8_t>(bytes, 165) == 0 ? SampleFormat::kInt16 : SampleFormat::kInt32,
        .fft = {.window_length = Get<uint32_t>(bytes, 88),
                .size = Get<uint32_t>(bytes, 168),
                .bins = Get<uint32_t>(bytes, 152),
                .detector = Get<BinDetector>(bytes, 164),
                .detector_width = Get<uint32_t>(bytes, 156)},
        .frames = DecodeFrameRule(bytes),
        .flatness = DecodeFlatnessRule(bytes, 172),
    };
    // Leaves 1, 2 or 4 tunings to a hop.
    Require(sweep.divider <= 2, "unknown bandwidth divider");
    Require(sweep.values > 0, "a hop has no points");
    return sweep;
}

// The step is a width in Hz or, when its upper half is all ones, the number of tunings.
void DecodeHopGrid(ByteView bytes, SweepSettings& sweep) {
    // Needs the divider already in `sweep`, because the number of hops depends on it.
    sweep.first_hz = static_cast<double>(Get<int64_t>(bytes, 40));
    const double range_hz = static_cast<double>(Get<int64_t>(bytes, 48)) - sweep.first_hz;
    Require(range_hz >= -1, "the sweep ends before it starts");  // a single hop's ends are rounded apart

    double tunings = 0;
    sweep.step_came_as_count = Get<uint32_t>(bytes, 60) == 0xFFFFFFFF;
    if (sweep.step_came_as_count) {
        tunings = Get<uint32_t>(bytes, 56);
        // Both ends of the range are tunings, so 5 tunings over 400 MHz lie 100 MHz apart. A
        // single tuning has no interval, and the zero step avoids dividing by zero.
        sweep.step_hz = tunings > 1 ? range_hz / (tunings - 1) : 0;
    } else {
        sweep.step_hz = static_cast<double>(Get<uint64_t>(bytes, 56));
        Require(sweep.step_hz > 0, "the hop step is zero");
        // The nearest whole number of steps wins: 1 GHz in steps of 300 MHz is 3.33, hence 3 steps
        // and 4 tunings.
        tunings = std::round(range_hz / sweep.step_hz) + 1;
    }
    // The lower limit keeps the subtraction below from wrapping, the upper one keeps the
    // conversion to 32 bits in range. With divider 2, 10 tunings make 7 hops, one for each tuning
    // that has three more after it.
    Require(tunings >= sweep.SubBands() && tunings <= 0xFFFFFFFF, "the tunings make no whole hop");
    sweep.hops = static_cast<uint32_t>(tunings) - (sweep.SubBands() - 1);
}

}  // namespace

// Does not wrap for a decoded record, whose packet size was required to exceed the header and
// trailer together.
std::size_t Record::PayloadRoom() const {
    return packet_bytes - kHeaderBytes - kTrailerBytes;
}

Record DecodeRecord(ByteView bytes) {
    Require(bytes.size() == kRxRecordBytes, "the record has the wrong size");
    const Record record{
        .output = Get<OutputKind>(bytes, kOutputKindOffset),
        .acquisition_kind = Get<uint8_t>(bytes, 25),
        .gain_state = Get<uint16_t>(bytes, 18),
        .gain_db = Get<int8_t>(bytes, 20),
        .if_row = Get<uint8_t>(bytes, 21),
        .if_column = Get<uint8_t>(bytes, 22),
        .frequency_hz = static_cast<double>(Get<int64_t>(bytes, 32)),
        .trigger = Get<TriggerCode>(bytes, 64),
        .samples = Get<uint64_t>(bytes, 88),
        .decimation = Get<uint32_t>(bytes, 116),
        .adc_clock_hz = Get<int64_t>(bytes, 120),
        .packet_bytes = Get<uint32_t>(bytes, kBytesPerReadOffset),
        .payload_bytes = Get<uint32_t>(bytes, 132),
    };
    Require(record.output <= OutputKind::kRealTime, "unknown output kind");
    Require(record.trigger <= TriggerCode::kSatelliteB, "unknown trigger code");
    Require(record.samples > 0, "no samples are asked for");
    // Zero has no bit set and is refused here too, which matters because `SampleRateHz` divides by
    // this value.
    Require(std::has_single_bit(record.decimation) && record.decimation <= kMaxDecimation,
            "no such decimation");
    Require(record.adc_clock_hz >= 100'000'000 && record.adc_clock_hz <= 300'000'000,
            "the converter cannot run at that clock");
    Require(record.packet_bytes > kHeaderBytes + kTrailerBytes && record.packet_bytes <= kMaxPacketBytes,
            "no packet has that size");
    return record;
}

// Only the value 1 means continuous, and a repeat count of zero is taken as one.
StreamTiming DecodeStreamTiming(ByteView bytes) {
    return {
        .continuous = Get<uint8_t>(bytes, 65) == 1,
        .repeats = std::max<uint16_t>(1, Get<uint16_t>(bytes, 68)),
        .delay = Get<uint32_t>(bytes, 72),
        .repeat_period = Get<uint32_t>(bytes, 76),
        .timer_period = Get<uint32_t>(bytes, 80),
        .threshold = Get<uint32_t>(bytes, 96),
    };
}

IqSettings DecodeIqSettings(ByteView bytes) {
    // Signed fixed point with 14 fractional bits: 16384 stands for 1 and -8192 for -0.5.
    const auto term = [&](std::size_t offset) { return Get<int16_t>(bytes, offset) / 16384.0; };
    IqSettings settings{.format = Get<SampleFormat>(bytes, 140), .correction = {}};
    Require(settings.format <= SampleFormat::kInt8, "unknown sample format");
    // With the switch at zero the three terms are ignored, and the default correction leaves
    // samples unchanged.
    if (Get<uint8_t>(bytes, 143) != 0) settings.correction = {term(144), term(146), term(148)};
    return settings;
}

DetectorSettings DecodeDetectorSettings(ByteView bytes) {
    const DetectorSettings settings{Get<PointDetector>(bytes, 140), Get<uint16_t>(bytes, 142)};
    Require(settings.detector <= PointDetector::kSample, "unknown power detector");
    Require(settings.samples_per_point > 0, "a detector point has no samples");
    return settings;
}

// Window and FFT length come from the same word, so the window fills the whole FFT. A sweep has a
// separate field for each.
RealTimeSettings DecodeRealTimeSettings(ByteView bytes) {
    return {
        .fft = {.window_length = Get<uint32_t>(bytes, 152),
                .size = Get<uint32_t>(bytes, 152),
                .bins = Get<uint32_t>(bytes, 156),
                .detector = Get<BinDetector>(bytes, 163),
                .detector_width = Get<uint32_t>(bytes, 164)},
        .frames = DecodeFrameRule(bytes),
        .flatness = DecodeFlatnessRule(bytes, 176),
    };
}

SweepSettings DecodeSweepSettings(ByteView bytes) {
    // The contents come first, since the grid needs their divider.
    SweepSettings sweep = DecodeHopContents(bytes);
    DecodeHopGrid(bytes, sweep);
    return sweep;
}

// Bytes 40, 48 and 56, which hold a sweep's frequencies and step, carry band numbers and a step
// here, so the hop grid is not decoded. Byte 32 is the direct step, not a frequency.
BandScanSettings DecodeBandScanSettings(ByteView bytes) {
    return {
        .first_band = Get<int64_t>(bytes, 40),
        .last_band = Get<int64_t>(bytes, 48),
        .mixer_step_hz = static_cast<double>(Get<int64_t>(bytes, 56)),
        .direct_step_hz = static_cast<double>(Get<int64_t>(bytes, 32)),
        .hops = DecodeHopContents(bytes),
    };
}

}  // namespace vexo::sim
