/*
 * Turns a clamped profile into a complete sweep plan, or into nothing where no plan fits. Control
 * runs one way through SWP_PlanSweep: modes are resolved, hops searched, frames and dwell settled
 * and limits checked, then the receiver record, the gain and the description of the trace are
 * filled in. The steps share one SweepPlan, whose profile is corrected on the way, and one
 * HopPlan, whose frame can still grow while the frames are planned. Later steps read what earlier
 * ones wrote, so their order matters.
 */
#include "receive/swp/plan/plan.hpp"

#include <algorithm>

#include "receive/common/frame_combining.hpp"
#include "receive/common/front_end.hpp"
#include "receive/swp/plan/modes.hpp"
#include "receive/swp/plan/record.hpp"
#include "receive/swp/plan/search.hpp"
#include "receive/swp/plan/sweep_time.hpp"

namespace vexo {
namespace {

// The host holds a frame's samples, and the bins made of them, several times over. At 256 MiB a copy, this is
// as far as is safe.
constexpr std::uint64_t kMaxFrameValues = 1U << 25;

double AcquisitionsPerSweep(const DeviceCore& core, const SWP_Profile& profile, const HopPlan& hops) {
    // Undivided, each hop is an acquisition of its own. With a divider hops share acquisitions, so
    // the count comes from the tunings and not from the grid.
    if (profile.BandwidthDivider == BandwidthDivider_Off) return static_cast<double>(hops.grid.hops);
    return static_cast<double>(SWP_CountHopAcquisitions(core.calibration.freq_strategy,
                                                        TuningRange(profile, hops), hops.hop_span_hz,
                                                        profile.BandwidthDivider));
}

// Settles what happens within one acquisition, and returns how its frames combine.
FrameCombining PlanFrames(const DeviceCore& core, HopPlan& hops, SweepPlan& plan) {
    SWP_Profile& profile = plan.profile;
    const FrameCombining averaging = VideoAveraging(profile.RBW, profile.VBW);
    const float average_count = EffectiveAverageCount(averaging);
    const double acquisitions = AcquisitionsPerSweep(core, profile, hops);
    // The dwell needs the average count, and the frame detector needs the frame count that the
    // dwell gives, so these calls cannot change places.
    const Dwell dwell = SWP_ApplySweepTimeMode(core, profile, hops, average_count, acquisitions);
    const FrameCombining combining = WithFrameDetector(averaging, profile.FrameDetector, dwell.frame_count);

    plan.record.dwell_us = dwell.time_us;
    plan.info.FrameCount = static_cast<float>(dwell.frame_count) * average_count;
    // The profile then reports the time that the sweep comes to: 200 acquisitions of 500 us give
    // 0.1 s.
    if (profile.SweepTimeMode == SweepTimeMode_Seconds) {
        profile.SweepTime = acquisitions * dwell.time_us / 1e6;
    }

    if (hops.fine_step) {
        hops.fine_step->combining = combining;
        // Combining is done within one long frame here, which can push it past kMaxFrameValues.
        // That is why the reach is checked only after this step.
        hops.frame_samples = std::max(hops.frame_samples, hops.fine_step->SamplesNeeded());
    }
    return combining;
}

bool IsWithinReach(const HopPlan& hops) {
    // The last test keeps hop_count * hop_points within 32 bits, in which DescribeWholeHops
    // multiplies them, and refuses a plan without hops. With 1000 points per hop, up to 4,294,967
    // hops pass.
    return hops.hop_bins <= kMaxFrameValues && hops.frame_samples <= kMaxFrameValues &&
           Range<std::uint64_t>{1, UINT32_MAX / hops.split.hop_points}.Contains(hops.grid.hops);
}

// Tunings are whole Hz, so hops of an odd width that are centred on them start half a hertz early.
double TraceStartHz(const SWP_Profile& profile, const HopPlan& hops) {
    if (hops.fine_step || profile.BandwidthDivider != BandwidthDivider_Off) return hops.grid.range_hz.min;
    // A hop of 101 Hz that should start at 1000 Hz is tuned to 1050 Hz, so its trace starts at
    // 999.5 Hz.
    return TuningRange(profile, hops).min - hops.hop_span_hz / 2;
}

HopSetup DescribeHops(const SWP_Profile& profile, const HopPlan& hops) {
    HopSetup setup{.hop_count = static_cast<std::uint32_t>(hops.grid.hops),
                   .hop_points = hops.split.hop_points,
                   .start_hz = TraceStartHz(profile, hops),
                   .hop_span_hz = hops.hop_span_hz,
                   .trace_mode = profile.TraceMode,
                   .keep_descriptors = profile.KeepHopDescriptors == 1};
    // DescribeFrames takes an absent host setup to mean that the instrument computes the FFT.
    if (HostFftLimit(profile)) {
        setup.host = HostSetup{.frame_samples = static_cast<std::uint32_t>(hops.frame_samples),
                               .sample_format = RawSampleFormat(hops),
                               .fft_size = hops.fft_size,
                               .window = profile.Window,
                               .hop_bins = hops.hop_bins,
                               .bandwidth_divider = profile.BandwidthDivider,
                               .sweep_detector = profile.SweepDetector,
                               .rbw_hz = profile.RBW,
                               .fine_step = hops.fine_step};
    }
    return setup;
}

// Firmware that reports each hop's width reports the step that it was sent, in whole hertz. Firmware that was
// sent a count of hops leaves the step to the plan.
TunedGrid SentGrid(const FirmwareTraits& firmware, const RxHardwareConfig& record, const HopPlan& hops,
                   std::uint32_t divider) {
    const double span_hz = firmware.takes_hop_count ? hops.hop_span_hz : static_cast<double>(record.hop_step);
    return {.start_hz = static_cast<double>(record.first_hop) + StartInSpans(divider) * span_hz,
            .span_hz = span_hz};
}

void DescribeFrames(const DeviceCore& core, const HopPlan& hops, const HopSetup& setup, SWP_TraceInfo& info) {
    info.BinsPerPoint = hops.split.bins_per_point;
    info.Decimation = hops.decimation;
    info.FrameSamples = hops.frame_samples;
    // Each sample that is kept stands for `decimation` ticks: 1000 samples at a decimation of 4
    // and a tick of 8 ns last 32 us.
    info.FrameTime = hops.decimation * static_cast<double>(hops.frame_samples) * core.TickSeconds();
    info.SampleFormat = RawSampleFormat(hops);
    info.DeviceFFT = !setup.host;
}

void DescribeWholeHops(const HopSetup& setup, Range<double> requested_hz, SWP_TraceInfo& info) {
    const double last_hop_hz = setup.start_hz + (setup.hop_count - 1) * setup.hop_span_hz;
    info.TotalPoints = setup.hop_count * setup.hop_points;
    info.HopPoints = setup.hop_points;
    info.HopCount = setup.hop_count;
    info.FreqStep = setup.StepHz();
    info.StartFreq = setup.start_hz;
    info.HopSpan = setup.hop_span_hz;
    // Counted from the start of the trace. With a start of 990 Hz and steps of 10 Hz, a request
    // from 1015 Hz gives index 2, the point just below it.
    info.FirstValidIndex = Truncate<std::uint32_t>((requested_hz.min - setup.start_hz) / info.FreqStep);
    // Counted from the start of the last hop, and rounded up to enclose the request. If that hop
    // starts at 1190 Hz, a request up to 1245 Hz gives index 6.
    info.LastValidIndex =
        Truncate<std::uint32_t>(std::ceil((requested_hz.max - last_hop_hz) / info.FreqStep));
}

// Cuts a trace of whole hops down to the points that enclose the requested range.
TrimWindow Trim(const HopPlan& hops, Range<double> requested_hz, SWP_TraceInfo& info) {
    const double last_wanted = hops.fine_step
                                   ? static_cast<double>(hops.fine_step_points - 1)
                                   : std::ceil((requested_hz.max - info.StartFreq) / info.FreqStep);
    const std::uint32_t last = std::min(Truncate<std::uint32_t>(last_wanted), info.TotalPoints - 1);
    // Only points of the first hop are cut from the front, and at least one point is left.
    const std::uint32_t first = std::min({info.FirstValidIndex, info.HopPoints - 1, last});

    // Three hops of 10 points, kept from point 2 to point 26, leave 25 points in 3 hops, with a
    // last valid index of 4. Only the description shrinks: the HopSetup still covers the whole
    // hops that are measured.
    info.TotalPoints = last - first + 1;
    info.HopCount = DivideRoundingUp(info.TotalPoints, info.HopPoints);
    info.StartFreq += first * info.FreqStep;
    info.FirstValidIndex = 0;
    info.LastValidIndex = (info.TotalPoints - 1) % info.HopPoints;
    return {.first_point = first, .points = info.TotalPoints};
}

}  // namespace

std::optional<SweepPlan> SWP_PlanSweep(const DeviceCore& core, const SWP_Profile& clamped) {
    // The record starts as a copy of the device's present one, so fields that no step writes keep
    // their values.
    SweepPlan plan{.profile = ResolveModes(core.traits.firmware, clamped), .record = core.rx_config};
    SWP_Profile& profile = plan.profile;

    std::optional<HopPlan> hops = SearchHops(core.traits.receiver, core.HalfAdcRateHz(), profile);
    if (!hops) return std::nullopt;
    const FrameCombining combining = PlanFrames(core, *hops, plan);
    if (!IsWithinReach(*hops)) return std::nullopt;

    WriteSweepRecord(core, profile, *hops, combining, plan.record);
    // Without a gain state there is no reference level to apply, nor to report.
    if (SelectGain(core.calibration, TuningRange(profile, *hops), profile, plan.record, plan.info.GainCode) !=
        RC_Ok) {
        return std::nullopt;
    }

    // Taken before the profile's start and stop are replaced below, since the valid indices and
    // the trim refer to the range asked for.
    const Range requested_hz{profile.StartFreq, profile.StopFreq};
    plan.hops = DescribeHops(profile, *hops);
    // Reads first_hop and hop_step, so the record has to be written by now.
    plan.hops.tuned = SentGrid(core.traits.firmware, plan.record, *hops, profile.BandwidthDivider);
    DescribeFrames(core, *hops, plan.hops, plan.info);
    DescribeWholeHops(plan.hops, requested_hz, plan.info);
    if (profile.SpanTrim == 1) plan.trim = Trim(*hops, requested_hz, plan.info);

    profile.StartFreq = plan.hops.start_hz;
    profile.StopFreq = hops->grid.range_hz.max;
    return plan;
}

}  // namespace vexo
