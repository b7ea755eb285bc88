#include "receive/meas/full_span_search.hpp"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "core/device/receiver_control.hpp"
#include "dsp/samples.hpp"
#include "receive/meas/tone_analysis.hpp"

namespace vexo {
namespace {

constexpr int kMaxPasses = 10;
constexpr int kMaxStepsDown = 2;
constexpr float kHeadroomDb = 10;
constexpr double kTooMuchHeadroomDb = 14;
constexpr double kSafeRefLevelDbm = 30;

// One sweep covers all bands, unless it would have to cross a gap between two of them.
std::vector<Range<double>> SweepRanges(const RxFreqStrategy& strategy) {
    if (!strategy.HasGap()) return {strategy.CoverageHz()};

    std::vector<Range<double>> ranges;
    for (const RxBand& band : strategy.Bands()) {
        ranges.push_back({static_cast<double>(band.start_hz), static_cast<double>(band.stop_hz)});
    }
    return ranges;
}

// RC_OverRange if any of the sweeps gave it.
Status SweepAllBands(DeviceCore& core, SweepState& sweep, const SearchProfiles& profiles, double ref_clock_hz,
                     TracePeak& best) {
    Status result = RC_Ok;
    bool first = true;
    for (const Range<double>& range : SweepRanges(core.calibration.freq_strategy)) {
        profiles.sweep.StartFreq = range.min;
        profiles.sweep.StopFreq = range.max;
        profiles.sweep.RefClockFreq = ref_clock_hz;
        TracePeak peak{};
        const Status status = SweepForPeak(core, sweep, profiles.sweep, profiles.sweep_out, peak);
        if (!IsOkOrOverRange(status)) return status;
        if (status == RC_OverRange) result = status;
        if (std::exchange(first, false) || peak.level_dbm > best.level_dbm) best = peak;
    }
    return result;
}

// Leaves the working profile's reference level a little above the peak, if that can be reached.
Status RangeOnPeak(DeviceCore& core, SweepState& sweep, const SearchProfiles& profiles, double ref_clock_hz,
                   TracePeak& peak) {
    double& ref_level_dbm = profiles.sweep.RefLevel;
    int steps_down = 0;
    for (int pass = 0; pass < kMaxPasses && steps_down < kMaxStepsDown; ++pass) {
        const Status status = SweepAllBands(core, sweep, profiles, ref_clock_hz, peak);
        if (!IsOkOrOverRange(status)) return status;
        if (status == RC_OverRange) {
            ref_level_dbm += kHeadroomDb;
            steps_down = 0;
        } else if (ref_level_dbm - peak.level_dbm < kTooMuchHeadroomDb) {
            break;
        } else {
            ref_level_dbm = peak.level_dbm + kHeadroomDb;
            ++steps_down;
        }
    }
    return RC_Ok;
}

void AimStream(double frequency_hz, double ref_level_dbm, double ref_clock_hz, IQS_Profile& profile) {
    profile.CenterFreq = frequency_hz;
    profile.RefLevel = ref_level_dbm;
    profile.TriggerMode = TriggerMode_Counted;
    profile.DataFormat = IQDataFormat_Int16;
    profile.Decimation = 64;
    profile.SampleCount = kToneSamples;
    profile.IFGainRow = 1;
    profile.IFGainColumn = 1;
    profile.RefClockFreq = ref_clock_hz;
}

// The host is told the applied profile, but not the size of a block.
Status ConfigureStream(DeviceCore& core, IqsState& stream, const SearchProfiles& profiles) {
    VEXO_TRY(ConfigureIqStream(core, stream, profiles.stream));
    profiles.stream_out = stream.profile;
    return RC_Ok;
}

// Fills `values` with the pairs of one acquisition.
Status Acquire(DeviceCore& core, IqsState& stream, std::span<std::int16_t> values, float& sample_scale) {
    // Only the bus trigger needs this, and there a failure shows as a packet that does not come.
    std::ignore = SendRxCommand(core, InstructionCode::Device_RxBusTriggerStart);

    IQStream block{};
    while (!values.empty()) {
        VEXO_TRY(IQS_GetIQStream_PM1(core, stream, block));
        const std::size_t pairs = std::min<std::size_t>(stream.info.SamplesPerPacket, values.size() / 2);
        // The reader takes a packet as short as the last one wherever it comes; here the place is known.
        if (core.last_packet.payload_bytes / BytesPerIqPair(IQDataFormat_Int16) < pairs) {
            return RC_PacketMismatch;
        }
        std::copy_n(static_cast<const std::int16_t*>(block.IQSampleData), 2 * pairs, values.begin());
        values = values.subspan(2 * pairs);
    }
    sample_scale = block.SampleScale;
    return RC_Ok;
}

Status MEAS_RefinePeakFromIQ(DeviceCore& core, IqsState& stream, const SearchProfiles& profiles,
                             MeasuredTone& tone) {
    VEXO_TRY(ConfigureStream(core, stream, profiles));
    std::vector<std::int16_t> values(ToneBlock::extent);
    float sample_scale = 0;
    VEXO_TRY(Acquire(core, stream, values, sample_scale));

    const ToneBlock block(values);
    const double bin_hz = stream.info.SampleRate / kToneSamples;
    const double lowest_hz = stream.profile.CenterFreq - stream.info.SampleRate / 2;
    tone = {.frequency_hz = TonePosition(block, FftBackend::Best()) * bin_hz + lowest_hz,
            .power_dbm = TonePowerDbm(block, sample_scale)};
    return RC_Ok;
}

bool Within(double value, double above, double up_to) {
    return value > above && value <= up_to;
}

}  // namespace

Status MEAS_FullSpanPeakSearch(DeviceCore& core, SweepState& sweep, IqsState& stream,
                               const SearchProfiles& profiles, double ref_clock_hz, MeasuredTone& tone) {
    TracePeak peak{};
    VEXO_TRY(RangeOnPeak(core, sweep, profiles, ref_clock_hz, peak));
    AimStream(peak.frequency_hz, profiles.sweep.RefLevel, ref_clock_hz, profiles.stream);
    VEXO_TRY(MEAS_RefinePeakFromIQ(core, stream, profiles, tone));

    // Protects the input from whatever is connected next. The measurement stands even if this fails.
    profiles.stream.RefLevel = kSafeRefLevelDbm;
    std::ignore = ConfigureStream(core, stream, profiles);
    return RC_Ok;
}

MeasuredTone ApplyCorrection(const CorrectionTable& table, const MeasuredTone& tone,
                             Temperature temperature) {
    const int whole_celsius = temperature / 100;
    for (const CorrectionRecord& record : table.records) {
        if (Within(tone.frequency_hz, static_cast<double>(record.freq_low_hz),
                   static_cast<double>(record.freq_high_hz)) &&
            Within(tone.power_dbm, record.power_low_dbm, record.power_high_dbm) &&
            Within(whole_celsius, record.temp_low_celsius, record.temp_high_celsius)) {
            return {tone.frequency_hz + record.freq_offset_hz, tone.power_dbm + record.power_offset_db};
        }
    }
    return tone;
}

}  // namespace vexo
