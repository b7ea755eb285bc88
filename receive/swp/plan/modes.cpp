/*
 * Settles the settings of a sweep that depend on one another, so that later stages can read them
 * without knowing the rules. ResolveModes works on its own copy of the profile, in a fixed order:
 * detectors, fine step, resolution bandwidth, raw samples, video bandwidth. HostFftLimit then
 * belongs on the result, as it goes by the resolved bandwidth and strategy.
 */
#include "receive/swp/plan/modes.hpp"

#include "receive/common/frame_combining.hpp"

namespace vexo {
namespace {

constexpr double kMinFineStepSpanHz = 20e3;
constexpr double kMinDividedRbwHz = 10;
constexpr double kMinDerivedVbwHz = 1;
constexpr Range kDerivedRbwsHz{1.0, 1e6};

constexpr std::uint32_t kSmallHostFftSize = 262'144;
constexpr std::uint32_t kMediumHostFftSize = 1'048'576;
constexpr std::uint32_t kLargeHostFftSize = 4'194'304;

// The limits are inclusive and tested from the widest down: 35 MHz gives 30 kHz, and just below it
// 10 kHz.
double AutomaticRbwHz(double span_hz) {
    if (span_hz >= 750e6) return 300e3;
    if (span_hz >= 150e6) return 100e3;
    if (span_hz >= 35e6) return 30e3;
    if (span_hz >= 8e6) return 10e3;
    if (span_hz >= 4e6) return 3e3;
    if (span_hz >= 800e3) return 1e3;
    return span_hz >= 350e3 ? 300 : 100;
}

double ResolutionBandwidth(const SWP_Profile& profile, double span_hz) {
    switch (profile.RBWMode) {
        case RBWMode_Auto: return AutomaticRbwHz(span_hz);
        // A span of 500 Hz would give 0.5 Hz and is raised to 1 Hz. A bandwidth entered by hand is
        // not clamped.
        case RBWMode_SpanThousandth: return kDerivedRbwsHz.Clamp(span_hz / 1000);
        case RBWMode_SpanHundredth: return kDerivedRbwsHz.Clamp(span_hz / 100);
        default: return profile.RBW;
    }
}

void ResolveDetectors(const FirmwareTraits& firmware, SWP_Profile& profile) {
    // Has to come first: with the frame detector's pair gone, the last rule below cannot bring
    // MinMaxPair back.
    if (firmware.lacks_min_max_pairs) {
        if (profile.SweepDetector == SweepDetector_MinMaxPair) {
            profile.SweepDetector = SweepDetector_PeakSamplePair;
        }
        if (profile.FrameDetector == FrameDetector_MaxMinPair) profile.FrameDetector = FrameDetector_Last;
    }
    if (profile.SweepDetectorEnable == 0) profile.SweepDetector = SweepDetector_PeakSamplePair;
    // Also overrides a sweep detector that was just replaced for being disabled.
    if (profile.FrameDetector == FrameDetector_MaxMinPair && profile.SweepDetector != SweepDetector_Bypass) {
        profile.SweepDetector = SweepDetector_MinMaxPair;
    }
}

void ResolveFineStep(double span_hz, SWP_Profile& profile) {
    if (span_hz < kMinFineStepSpanHz) {
        profile.PointsPolicy = PointsPolicy_Speed;
    } else {
        profile.FFTStrategy = FFTStrategy_HostLarge;
        profile.SpanTrim = 1;
    }
}

// The samples and the levels of a hop are to be of one frame, so nothing may combine or recut them.
void ResolveRawSamples(SWP_Profile& profile) {
    profile.SpanTrim = 0;
    profile.VBWMode = VBWMode_Tenfold;
    profile.BandwidthDivider = BandwidthDivider_Off;
    // StrongestFrame keeps its sweep time mode. EveryFrame becomes Maximum here, so its own rule
    // in ResolveModes no longer applies.
    if (profile.FrameDetector != FrameDetector_StrongestFrame) {
        profile.FrameDetector = FrameDetector_Maximum;
        profile.SweepTimeMode = SweepTimeMode_Fastest;
    }
    // Relies on the host strategies being numbered in a row. HostLarge, as a fine step sets it, is
    // kept.
    if (profile.FFTStrategy < FFTStrategy_HostSmall || profile.FFTStrategy > FFTStrategy_HostLarge) {
        profile.FFTStrategy = FFTStrategy_HostSmall;
    }
}

std::optional<std::uint32_t> HostBelow(double threshold_hz, double rbw_hz, std::uint32_t fft_limit) {
    return rbw_hz < threshold_hz ? std::optional(fft_limit) : std::nullopt;
}

}  // namespace

SWP_Profile ResolveModes(const FirmwareTraits& firmware, SWP_Profile profile) {
    const double span_hz = profile.StopFreq - profile.StartFreq;
    ResolveDetectors(firmware, profile);
    if (profile.PointsPolicy == PointsPolicy_FineStep) ResolveFineStep(span_hz, profile);

    // This goes by the bandwidth as entered, even where a mode is about to replace it.
    if (profile.RBW < kMinDividedRbwHz) profile.BandwidthDivider = BandwidthDivider_Off;
    // Overwrites the entered value, so the test above cannot move below it: 5 Hz entered in
    // automatic mode turns the divider off, even if a 1 GHz span then makes it 300 kHz.
    profile.RBW = ResolutionBandwidth(profile, span_hz);

    // Before the video bandwidth, because it changes VBWMode.
    if (profile.TraceMode == TraceMode_RawSamples) ResolveRawSamples(profile);
    profile.VBW = VideoBandwidth(profile.VBWMode, profile.RBW, profile.VBW, kMinDerivedVbwHz);

    if (profile.FrameDetector == FrameDetector_EveryFrame) {
        profile.BandwidthDivider = BandwidthDivider_Off;
        if (profile.SpanTrim == 1) profile.SweepTimeMode = SweepTimeMode_Fastest;
    }
    return profile;
}

// No value means that the host does no FFT. In the first three cases the threshold itself is
// excluded: with Auto, 30 kHz gives the medium size and 40 kHz none.
std::optional<std::uint32_t> HostFftLimit(const SWP_Profile& profile) {
    switch (profile.FFTStrategy) {
        case FFTStrategy_Auto: return HostBelow(40e3, profile.RBW, kMediumHostFftSize);
        case FFTStrategy_PreferHost: return HostBelow(200e3, profile.RBW, kLargeHostFftSize);
        case FFTStrategy_PreferInstrument: return HostBelow(6e3, profile.RBW, kMediumHostFftSize);
        case FFTStrategy_HostSmall: return kSmallHostFftSize;
        case FFTStrategy_HostMedium: return kMediumHostFftSize;
        case FFTStrategy_HostLarge: return kLargeHostFftSize;
        default: return std::nullopt;
    }
}

}  // namespace vexo
