/*
 * Translates a finished hop plan into the fields of the receiver record. WriteSweepRecord drives
 * the helpers, each of which fills one group of fields, and one question runs through it: whether
 * the host or the instrument computes the FFT, which sets the output kind, the payload and the
 * sample width. TuningRange and RawSampleFormat are shared with the planner, so that what it
 * reports agrees with what is sent.
 */
#include "receive/swp/plan/record.hpp"

#include <array>

#include "core/calibration/if_correction.hpp"
#include "dsp/samples.hpp"
#include "receive/common/front_end.hpp"
#include "receive/swp/plan/modes.hpp"

namespace vexo {
namespace {

using enum BinDetectorCode;

// By the profile's TriggerSource and SweepDetector.
constexpr std::array<std::uint8_t, 3> kTriggerCodes{2, 0, 1};
// The entries stand in the numeric order of the setting, and two settings share kSample. Lookups
// use at(), which throws for a value beyond the table.
constexpr std::array kDetectorCodes{kPeakSamplePair, kSample, kMaximum, kMinimum, kRms, kSample, kMinMaxPair};

// Decimation gains bits, which from here on no longer fit in 16.
constexpr std::uint32_t kWideSampleDecimation = 4;

// A frame too large for one read comes in smaller parts.
constexpr std::uint32_t kMaxSingleReadBytes = 2'097'152;
// A multiple of kSweepPacketSize, as the size of a read has to be.
constexpr std::uint32_t kPartReadBytes = 262'144;

void WriteTuning(const FirmwareTraits& firmware, Range<double> tuning_hz, double hop_span_hz,
                 RxHardwareConfig& record) {
    record.center_freq = record.first_hop = Truncate<std::int64_t>(tuning_hz.min);
    record.last_hop = Truncate<std::int64_t>(tuning_hz.max);
    if (firmware.takes_hop_count) {
        constexpr std::uint64_t kCountMark = 0xFFFF'FFFF'0000'0000;
        // The upper half marks the value as a count, and the lower half holds the number of
        // tunings. Rounding absorbs the half hertz lost at each end of odd widths: three hops of
        // 101 Hz are tuned from 1050 to 1253 Hz, and 203 / 101 rounds to 2, plus 1 makes 3.
        record.hop_step =
            kCountMark | (Nearest<std::uint64_t>((tuning_hz.max - tuning_hz.min) / hop_span_hz) + 1);
    } else {
        record.hop_step = Truncate<std::uint64_t>(hop_span_hz);
    }
}

void WriteTrigger(const SWP_Profile& profile, RxHardwareConfig& record) {
    record.trigger_code = kTriggerCodes.at(profile.TriggerSource);
    record.trigger_option_a = static_cast<std::uint8_t>(profile.TriggerOptionA);
    record.trigger_option_b = static_cast<std::uint8_t>(profile.TriggerOptionB);
    record.trigger_option_c = static_cast<std::uint8_t>(profile.TriggerOptionC);
}

std::uint8_t CorrectionFlags(const IfaCalData& ifa, const SWP_Profile& profile) {
    constexpr std::uint8_t kSmoothedResponse = 0x10;
    const bool smoothed = ifa.HasSmoothedResponse() && profile.RBW > kSmoothedAboveRbwHz;
    // The profile's bypass bits pass whole beside the smoothed flag. Otherwise only those within
    // kBypassAllCorrections are kept.
    const int own = smoothed ? profile.CalibrationBypass | kSmoothedResponse
                             : profile.CalibrationBypass & kBypassAllCorrections;
    return static_cast<std::uint8_t>(own | IfTableFlags(ifa));
}

void WriteReadSizes(std::uint32_t payload_bytes, RxHardwareConfig& record) {
    record.payload_bytes = payload_bytes;
    // If payload and overhead come to 4100 bytes, the read is 5120 bytes long.
    record.bytes_per_read = RoundUpToMultiple(payload_bytes + kPacketOverheadBytes, kSweepPacketSize);
    record.reads_per_hop = 1;
    if (record.bytes_per_read > kMaxSingleReadBytes) {
        record.bytes_per_read = kPartReadBytes;
        // Each part carries its own overhead, so it holds less payload than its size.
        // payload_bytes stays the total of the parts.
        record.reads_per_hop = DivideRoundingUp(payload_bytes, kPartReadBytes - kPacketOverheadBytes);
    }
}

void WriteSettings(const SWP_Profile& profile, const HopPlan& hops, SweepSettings& settings) {
    const bool bypass = profile.SweepDetector == SweepDetector_Bypass;
    settings.index_report = bypass ? 0 : static_cast<std::uint16_t>(profile.IndexReport);
    settings.hop_bins = hops.hop_bins;
    settings.bins_per_point = hops.split.bins_per_point;
    settings.hop_points = hops.split.hop_points;
    settings.bin_detector = kDetectorCodes.at(profile.SweepDetector);
    settings.bandwidth_divider = static_cast<std::uint8_t>(profile.BandwidthDivider);
    settings.window = static_cast<std::uint8_t>(profile.Window);
    // Replaces the counts that WriteSweepRecord has just stored, so it has to run after that. The
    // real ones travel in the fine step itself.
    if (hops.fine_step) {
        // One long frame holds all that is to be combined.
        settings.combining.average_count = settings.combining.frame_count = 1;
    } else {
        settings.fft_size = hops.fft_size;
    }
}

}  // namespace

// For hops of 100 Hz from 1000 to 1400 Hz, the tunings run from 1050 to 1350 Hz without a divider,
// from 1000 to 1400 Hz in halves, and from 900 to 1500 Hz in quarters.
Range<double> TuningRange(const SWP_Profile& profile, const HopPlan& hops) {
    // With a divider, the tunings run one hop apart from before the first hop to after the last.
    const double span_hz = hops.hop_span_hz;
    const bool divided = profile.BandwidthDivider != BandwidthDivider_Off;
    const double beyond_hz = profile.BandwidthDivider == BandwidthDivider_Quarters ? span_hz : 0;
    const auto [start_hz, stop_hz] = hops.grid.range_hz;

    if (hops.fine_step) {
        const double first_hz = std::round(divided ? start_hz - beyond_hz : start_hz + span_hz / 2);
        // A fine-step grid ends with the requested range and not with its last hop, so the last
        // tuning is counted from the first. Four undivided hops are 3 steps apart from end to end.
        const std::uint64_t steps = hops.grid.hops + SubBands(profile.BandwidthDivider) - 2;
        return {first_hz, std::round(first_hz + static_cast<double>(steps) * span_hz)};
    }
    // Rounded down to keep the tunings on whole hertz when the hop's width is odd.
    const double inset_hz = divided ? -beyond_hz : std::floor(span_hz / 2);
    return {start_hz + inset_hz, stop_hz - inset_hz};
}

IQDataFormat RawSampleFormat(const HopPlan& hops) {
    return hops.decimation < kWideSampleDecimation ? IQDataFormat_Int16 : IQDataFormat_Int32;
}

void WriteSweepRecord(const DeviceCore& core, const SWP_Profile& profile, const HopPlan& hops,
                      const FrameCombining& combining, RxHardwareConfig& record) {
    const bool on_host = HostFftLimit(profile).has_value();
    WriteFrontEnd(profile, record);
    WriteTuning(core.traits.firmware, TuningRange(profile, hops), hops.hop_span_hz, record);
    WriteTrigger(profile, record);
    record.hop_delay_us = profile.HopDelay;
    record.output_kind = on_host ? OutputKind::kRawSamples : OutputKind::kSpectrum;
    record.correction_flags = CorrectionFlags(core.calibration.ifa, profile);
    record.acquisition_kind = profile.BandwidthDivider == BandwidthDivider_Off
                                  ? AcquisitionKind::kSweep
                                  : AcquisitionKind::kDividedSweep;
    record.acquisition_samples = hops.frame_samples;
    record.decimation = hops.decimation;
    record.adc_clock_hz = core.AdcRateHz();

    const auto sample_bytes =
        static_cast<std::uint32_t>(hops.frame_samples * BytesPerIqPair(RawSampleFormat(hops)));
    WriteReadSizes(on_host ? sample_bytes : hops.split.hop_points * kSpectrumPointBytes, record);

    // Loaded, changed and stored back, so settings not written here keep their values, as fft_size
    // does in a fine-step plan.
    auto settings = record.Load<SweepSettings>();
    settings.combining = combining;
    // Narrow samples occur only when the host gets 16-bit ones.
    settings.wide_samples = !on_host || RawSampleFormat(hops) == IQDataFormat_Int32;
    settings.if_configuration = core.calibration.ifa.config_word;
    WriteSettings(profile, hops, settings);
    record.Store(settings);
}

}  // namespace vexo
