// The receiver record as the instrument reads it. Its tail depends on the output kind, and whatever a kind
// does not use may be left over from another. Each decoder throws `Violation` for values that make no sense.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "simulator/bytes.hpp"

namespace vexo::sim {

enum class OutputKind : std::uint8_t { kSpectrum, kSweepSamples, kIq, kDetector, kRealTime };
enum class SampleFormat : std::uint8_t { kInt16, kInt32, kInt8 };
enum class Averaging : std::uint8_t { kNone, kStrongestFrame, kPower };
enum class PointDetector : std::uint8_t { kAverage, kPeak, kRms, kSample };

enum class TriggerCode : std::uint8_t {
    kExternal = 0,
    kTimer = 1,  // in a sweep, external
    kFreeRun = 2,
    kPowerLevel = 4,
    kBus = 5,
    kMultiDeviceA = 6,
    kMultiDeviceB = 7,
    kSpectrumMask = 8,
    kSatelliteA = 9,
    kSatelliteB = 10,
};

enum class FrameDetector : std::uint8_t {
    kAveragingOnly = 3,
    kMaximum = 4,
    kMinimum = 5,
    kEveryFrame = 6,
    kAverage = 7,
    kLast = 8,
    kMaximumAndMinimum = 9,
};

enum class BinDetector : std::uint8_t {
    kMinimum = 0,
    kSample = 1,
    kMaximum = 3,
    kRms = 4,
    kMaximumAndSample = 6,
    kMaximumAndMinimum = 7,
};

// What every output kind shares.
struct Record {
    OutputKind output = {};
    std::uint8_t acquisition_kind = 0;
    std::uint16_t gain_state = 0;
    int gain_db = 0;  // the converter is full at minus this many dBm
    std::uint8_t if_row = 0;
    std::uint8_t if_column = 0;
    double frequency_hz = 0;
    TriggerCode trigger = {};
    std::uint64_t samples = 0;  // of an acquisition, or of a sweep's frame
    std::uint32_t decimation = 1;
    std::int64_t adc_clock_hz = 0;
    std::size_t packet_bytes = 0;
    std::size_t payload_bytes = 0;

    double TickRateHz() const { return static_cast<double>(adc_clock_hz) / 2; }
    double SampleRateHz() const { return TickRateHz() / decimation; }
    std::size_t PayloadRoom() const;
};

// When a stream acquires. Times are in ticks of the undecimated sample clock.
struct StreamTiming {
    bool continuous = false;
    std::uint16_t repeats = 0;
    std::uint32_t delay = 0;
    std::uint32_t repeat_period = 0;
    std::uint32_t timer_period = 0;
    std::uint32_t threshold = 0;  // I² + Q² in 16-bit codes
};

// Groups of `averages` FFTs are averaged, and `frames` such groups go to the detector.
struct FrameRule {
    Averaging averaging = {};
    FrameDetector detector = {};
    std::uint16_t averages = 1;
    std::uint16_t frames = 1;
    float last_weight = 1;

    std::uint64_t Ffts() const { return std::uint64_t{averages} * frames; }
    bool GivesPairs() const { return detector == FrameDetector::kMaximumAndMinimum; }
};

// How the instrument applies the IF flatness tables to its own FFT.
struct FlatnessRule {
    bool bypassed = false;
    bool smoothed = false;
    std::optional<std::uint32_t> filter_keys;  // with extended tables, five bits for each
    int group_b_shift = 0;
};

struct FftShape {
    std::size_t window_length = 0;
    std::size_t size = 0;
    std::size_t bins = 0;  // those kept, about the centre
    BinDetector detector = {};
    std::size_t detector_width = 0;
};

// The corrected sample is (i_scale·I − q_share·Q) + j·q_scale·Q.
struct QuadratureCorrection {
    double i_scale = 1;
    double q_scale = 1;
    double q_share = 0;
};

struct IqSettings {
    SampleFormat format = {};
    QuadratureCorrection correction;
};

struct DetectorSettings {
    PointDetector detector = {};
    std::uint16_t samples_per_point = 1;
};

struct RealTimeSettings {
    FftShape fft;
    FrameRule frames;
    FlatnessRule flatness;
};

struct SweepSettings {
    double first_hz = 0;  // the first tuning
    double step_hz = 0;
    std::uint32_t hops = 0;
    bool step_came_as_count = false;
    std::uint8_t divider = 0;  // a hop is measured from 2^divider tunings
    std::uint32_t dwell_us = 0;
    std::uint32_t packets_per_frame = 1;
    std::uint32_t values = 0;  // of one hop, after the detector
    bool reports_positions = false;
    SampleFormat format = {};
    FftShape fft;
    FrameRule frames;
    FlatnessRule flatness;

    std::uint32_t SubBands() const { return 1U << divider; }
};

// The RF and IQ scans, which name bands where a sweep has frequencies.
struct BandScanSettings {
    std::int64_t first_band = 0;
    std::int64_t last_band = 0;
    double mixer_step_hz = 0;
    double direct_step_hz = 0;
    SweepSettings hops;  // without their frequencies and their number
};

Record DecodeRecord(ByteView bytes);
StreamTiming DecodeStreamTiming(ByteView bytes);
IqSettings DecodeIqSettings(ByteView bytes);
DetectorSettings DecodeDetectorSettings(ByteView bytes);
RealTimeSettings DecodeRealTimeSettings(ByteView bytes);
SweepSettings DecodeSweepSettings(ByteView bytes);
BandScanSettings DecodeBandScanSettings(ByteView bytes);

}  // namespace vexo::sim
