#include "receive/swp/clamp.hpp"

#include <algorithm>

#include "dsp/window.hpp"
#include "receive/common/front_end.hpp"

namespace vexo {
namespace {

constexpr double kMinSpanHz = 100;
constexpr double kMinBandwidthHz = 0.1;
constexpr Range kSweepTimes{0.1, 9999.0};
constexpr Range<std::uint32_t> kTracePoints{1, 100'001};
constexpr Range<std::uint32_t> kHopDelaysUs{40, 5000};

bool EnteredAsCentreAndSpan(const SWP_Profile& profile) {
    return static_cast<std::int32_t>(profile.FreqEntryMode) >= FreqEntryMode_CenterSpan;
}

double FinestInstrumentRbwHz(const DeviceCore& core, std::uint32_t window) {
    return static_cast<double>(core.HalfAdcRateHz()) * WindowWidthBins(window) / kDecimationFactors.back() /
           kMaxInstrumentFftSize;
}

void ClampSelectors(SWP_Profile& profile) {
    ClampSelector(profile.FreqEntryMode, {0, FreqEntryMode_CenterSpan});
    ClampSelector(profile.Window, {0, WindowType_BlackmanNuttall});
    ClampSelector(profile.RBWMode, {0, RBWMode_SpanHundredth});
    ClampSelector(profile.VBWMode, {0, VBWMode_Tenfold});
    ClampSelector(profile.SweepTimeMode, {0, SweepTimeMode_FrameCount});
    ClampSelector(profile.FrameDetector, {0, FrameDetector_MaxMinPair});
    ClampSelector(profile.IndexReport, {0, 1});
    ClampSelector(profile.SweepDetectorEnable, {0, 1});
    ClampSelector(profile.SweepDetector, {0, SweepDetector_MinMaxPair});
    ClampSelector(profile.PointsPolicy, {0, PointsPolicy_FineStep});
    ClampSelector(profile.SpanTrim, {0, 1});
    ClampSelector(profile.FFTStrategy, {0, FFTStrategy_Instrument});
    ClampSelector(profile.BandwidthDivider, {0, BandwidthDivider_Quarters});
    ClampSelector(profile.TriggerOptionB, {0, 3});
    ClampSelector(profile.TriggerOptionC, {0, 1});
    ClampSelector(profile.KeepHopDescriptors, {0, 1});
    ClampSelector(profile.TraceMode, {0, TraceMode_RawSamples});

    // Beyond their last value, these two fall back to their first.
    if (profile.TriggerSource > 2) profile.TriggerSource = 0;
    if (profile.TriggerOptionA > 1) profile.TriggerOptionA = 0;
}

// The centre stays, and the span shrinks until both its ends are inside the limits.
void FitCentreAndSpan(Range<double> limits_hz, SWP_Profile& profile) {
    double& centre = profile.CenterFreq;
    double& span = profile.Span;
    if (centre <= limits_hz.min || centre >= limits_hz.max) {
        centre = centre <= limits_hz.min ? limits_hz.min + kMinSpanHz / 2 : limits_hz.max - kMinSpanHz / 2;
        span = kMinSpanHz;
    } else {
        span = std::max(span, kMinSpanHz);
        if (centre - span / 2 < limits_hz.min) span = 2 * (centre - limits_hz.min);
        if (centre + span / 2 > limits_hz.max) span = 2 * (limits_hz.max - centre);
    }
    profile.StartFreq = centre - span / 2;
    profile.StopFreq = centre + span / 2;
}

// A sweep cannot cross a gap, so the range moves up into the band that holds its stop.
Range<double> MoveIntoOneBand(std::span<const RxBand> bands, Range<double> range_hz) {
    const auto reaches_stop = [&](const RxBand& band) {
        return static_cast<double>(band.stop_hz) >= range_hz.max;
    };
    const RxBand& band = *std::find_if(bands.begin(), bands.end() - 1, reaches_stop);
    const double start_hz = std::max(range_hz.min, static_cast<double>(band.start_hz));
    const double stop_hz = start_hz + std::abs(range_hz.max - range_hz.min);
    return {start_hz, std::fmin(stop_hz, static_cast<double>(band.stop_hz))};
}

void FitStartAndStop(Range<double> limits_hz, const RxFreqStrategy& strategy, SWP_Profile& profile) {
    Range range{profile.StartFreq, profile.StopFreq};
    if (range.min > range.max) range = {range.max, std::trunc(range.min)};
    range = strategy.HasGap() ? MoveIntoOneBand(strategy.Bands(), range)
                              : Range{limits_hz.Clamp(range.min), limits_hz.Clamp(range.max)};
    if (range.max - range.min < kMinSpanHz) {
        range = range.min + kMinSpanHz > limits_hz.max ? Range{limits_hz.max - kMinSpanHz, limits_hz.max}
                                                       : Range{range.min, range.min + kMinSpanHz};
    }
    profile.StartFreq = range.min;
    profile.StopFreq = range.max;
    profile.CenterFreq = (range.min + range.max) / 2;
    profile.Span = range.max - range.min;
}

void SWP_ValidateFrequencyRange(const DeviceCore& core, SWP_Profile& profile) {
    if (EnteredAsCentreAndSpan(profile)) {
        FitCentreAndSpan(core.limits.sweep_freq_hz, profile);
    } else {
        FitStartAndStop(core.limits.sweep_freq_hz, core.calibration.freq_strategy, profile);
    }
}

}  // namespace

bool HasNaN(const SWP_Profile& profile) {
    const bool in_range = EnteredAsCentreAndSpan(profile) ? AnyNaN(profile.CenterFreq, profile.Span)
                                                          : AnyNaN(profile.StartFreq, profile.StopFreq);
    return in_range || (profile.Atten < 0 && AnyNaN(profile.RefLevel)) ||
           AnyNaN(profile.RBW, profile.VBW, profile.SweepTime, profile.RefClockFreq);
}

SWP_Profile SWP_ClampProfile(const DeviceCore& core, SWP_Profile profile) {
    if (profile.FFTStrategy == FFTStrategy_Instrument &&
        profile.RBW < FinestInstrumentRbwHz(core, profile.Window)) {
        profile.FFTStrategy = FFTStrategy_PreferInstrument;
    }
    ClampFrontEnd(profile, core.limits);
    ClampSelectors(profile);

    const Range bandwidths_hz{kMinBandwidthHz, core.traits.receiver.max_sweep_bandwidth_hz};
    profile.RBW = bandwidths_hz.Clamp(profile.RBW);
    profile.VBW = bandwidths_hz.Clamp(profile.VBW);
    profile.SweepTime = kSweepTimes.Clamp(profile.SweepTime);
    profile.TracePoints = kTracePoints.Clamp(profile.TracePoints);
    if (profile.HopDelay != 0) profile.HopDelay = kHopDelaysUs.Clamp(profile.HopDelay);
    profile.Reserved0 = -1;

    SWP_ValidateFrequencyRange(core, profile);
    return profile;
}

}  // namespace vexo
