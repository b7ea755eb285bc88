// The receiver's configuration in the instrument's format.
//
// There is one record per device and it outlives a mode: what a builder does not write goes out as the
// previous configuration left it. The last 44 bytes mean different things in each mode, so a builder loads
// its view of them, changes that, and stores it back.
#pragma once

#include <array>
#include <cstdint>

namespace vexo {

enum class OutputKind : std::uint8_t {
    kSpectrum = 0,    // a sweep whose FFTs the instrument computes
    kRawSamples = 1,  // a sweep whose FFTs the host computes
    kIqStream = 2,
    kPowerDetector = 3,
    kRealTimeSpectrum = 4,
};

enum class AcquisitionKind : std::uint8_t {
    kSweep = 1,
    kFixedFrequency = 2,
    kIfScan1 = 3,
    kIfScan2 = 4,
    kIfScan3 = 6,
    kRfScan = 7,
    kDividedSweep = 8,
    kIqScan = 9,
};

// How the frames of one averaging group become one.
enum class AveragingMode : std::uint8_t { kNone = 0, kStrongestFrame = 1, kPower = 2 };

// How the averaged frames of one hop or line become one. Packets call it their data type.
enum class FrameDetectorCode : std::uint8_t {
    kAveragingOnly = 3,
    kMaximum = 4,
    kMinimum = 5,
    kEveryFrame = 6,
    kAverage = 7,
    kLast = 8,
    kMaxMinPair = 9,
};

// How several FFT bins become one trace point, or a pair of them.
enum class BinDetectorCode : std::uint8_t {
    kMinimum = 0,
    kSample = 1,
    kMaximum = 3,
    kRms = 4,
    kPeakSamplePair = 6,
    kMinMaxPair = 7,
};

struct FrameCombining {
    AveragingMode averaging_mode;
    FrameDetectorCode frame_detector;
    std::uint16_t average_count;  // frames in a group
    std::uint16_t frame_count;    // groups in a hop or line
    float average_weight;         // of a group's last frame
};

struct IqCorrection {
    std::uint8_t offset_mode;
    std::array<std::int8_t, 2> offsets;
    std::uint8_t qdc_mode;
    std::array<std::int16_t, 3> qdc_terms;  // in units of 1/16384
};

// Sweeps and the factory's scans.
struct SweepSettings {
    FrameCombining combining;
    std::uint16_t index_report;
    std::uint32_t hop_bins;  // FFT bins used of each acquisition
    std::uint32_t bins_per_point;
    std::uint32_t hop_points;
    BinDetectorCode bin_detector;
    std::uint8_t wide_samples;  // 1 for int32 pairs, 0 for int16 pairs
    std::uint8_t bandwidth_divider;
    std::uint8_t window;
    std::uint32_t fft_size;
    std::int16_t temperature_slope;
    std::uint32_t if_configuration;
};

struct IqStreamSettings {
    std::uint8_t data_format;
    IqCorrection correction;
};

struct PowerDetectorSettings {
    std::uint8_t detector;
    std::uint16_t detection_ratio;
    IqCorrection correction;
};

struct RealTimeSettings {
    FrameCombining combining;
    std::uint32_t fft_size;
    std::uint32_t valid_bins;
    BinDetectorCode bin_detector;
    std::uint32_t bins_per_point;
    std::uint8_t window;
    IqCorrection correction;
    std::int16_t temperature_slope;
    std::uint32_t if_configuration;
};

// A value-initialised record is all zeros on the wire.
struct RxHardwareConfig {
    std::uint32_t hop_delay_us;
    std::uint32_t dwell_us;
    std::uint8_t input_select;
    OutputKind output_kind;

    std::uint8_t factory_byte16;  // 0 outside the factory's scans
    std::uint8_t factory_byte17;  // written only by the factory's scans
    std::uint16_t gain_state;
    std::int8_t level_db;
    std::uint8_t if_gain_row;
    std::uint8_t if_gain_column;
    std::uint8_t first_gain_state;
    std::uint8_t correction_flags;
    AcquisitionKind acquisition_kind;
    std::uint8_t factory_byte26;  // 0xFF outside the factory's scans
    std::uint8_t aux_mode;

    // In Hz. The RF and IQ scans put their steps and band numbers here.
    std::int64_t center_freq;
    std::int64_t first_hop;
    std::int64_t last_hop;
    std::uint64_t hop_step;

    std::uint8_t trigger_code;
    std::uint8_t continuous;
    std::uint8_t trigger_option_a;
    std::uint8_t trigger_option_b;
    std::uint16_t repeat_count;
    std::uint8_t trigger_option_c;
    std::uint8_t trigger_option_d;
    std::uint32_t trigger_delay_ticks;
    std::uint32_t repeat_period_ticks;
    std::uint32_t trigger_window_ticks;
    std::uint16_t post_trigger_count;
    std::uint64_t acquisition_samples;
    std::uint32_t trigger_threshold;
    std::uint32_t pre_trigger_count;

    std::uint64_t ref_clock_millihertz;
    std::uint8_t sync_mode;
    std::uint8_t ref_clock_select;
    std::uint32_t decimation;
    std::int64_t adc_clock_hz;

    std::uint32_t bytes_per_read;
    std::uint32_t payload_bytes;
    std::uint32_t reads_per_hop;

    // Bytes 140 to 183 of the record, which only the views above give a meaning. Encode copies them as they
    // are, and each view's layout names its fields by their offsets in the whole record.
    std::array<std::uint8_t, 44> mode_settings;

    // `Settings` is one of the four views above. Storing leaves the bytes that a view lacks as they are.
    template <typename Settings>
    Settings Load() const;
    template <typename Settings>
    void Store(const Settings& settings);
};

using RxRecordBytes = std::array<std::uint8_t, 184>;

RxRecordBytes Encode(const RxHardwareConfig& record);

// The record of a device that has just been opened.
RxHardwareConfig Device_InitHardwareConfigDefaults();

}  // namespace vexo
