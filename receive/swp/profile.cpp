/*
 * Fills sweep profiles from three sources: the device's defaults, the short form and numbered
 * presets. The full defaults are the base: the short defaults are cut down from them, and a short
 * profile is laid over them to become a full one. Both conversions go through one list of fields,
 * so they carry the same set. A preset is first looked up as a partly filled record, then written
 * over a profile that the caller has already filled in.
 */
#include "receive/swp/profile.hpp"

#include <optional>

namespace vexo {
namespace {

// Serves both directions, so each field named here has to exist in both structs. A field that is
// added to both but not here compiles, yet is lost: Expand would give its default and Shorten an
// empty value.
void CopySharedFields(const auto& from, auto& to) {
    to.StartFreq = from.StartFreq;
    to.StopFreq = from.StopFreq;
    to.CenterFreq = from.CenterFreq;
    to.Span = from.Span;
    to.RefLevel = from.RefLevel;
    to.RBW = from.RBW;
    to.VBW = from.VBW;
    to.SweepTime = from.SweepTime;
    to.FreqEntryMode = from.FreqEntryMode;
    to.Window = from.Window;
    to.RBWMode = from.RBWMode;
    to.VBWMode = from.VBWMode;
    to.SweepTimeMode = from.SweepTimeMode;
    to.FrameDetector = from.FrameDetector;
    to.SweepDetectorEnable = from.SweepDetectorEnable;
    to.SweepDetector = from.SweepDetector;
    to.TracePoints = from.TracePoints;
    to.InputSelect = from.InputSelect;
    to.BandwidthDivider = from.BandwidthDivider;
    to.SyncMode = from.SyncMode;
    to.RefClockFreq = from.RefClockFreq;
    to.TriggerSource = from.TriggerSource;
    to.TriggerOptionA = from.TriggerOptionA;
    to.FirstGainState = from.FirstGainState;
    to.TraceMode = from.TraceMode;
}

// What a preset leaves empty stays as it was entered.
struct Preset {
    struct Band {
        double span_hz;
        double rbw_hz;
    };

    // Takes effect only together with a band, and only where the profile is entered as start and
    // stop.
    std::optional<double> centre_hz;
    std::optional<Band> band;
    // Members that are not optional are written by every preset. SWP_Preset_Averaged names no
    // window, for example, and so replaces the entered one with the flat top.
    WindowType window = WindowType_FlatTop;
    VBWMode vbw_mode = VBWMode_Tenfold;
    SweepTimeMode time_mode = SweepTimeMode_Fastest;
    // Its unit follows `time_mode`: 0.05 with SweepTimeMode_Seconds is a sweep of 50 ms, while 20
    // with SweepTimeMode_FrameCount is a number of frames.
    std::optional<double> sweep_time;
    // Not empty by default, so a preset that keeps the entered detector has to say std::nullopt.
    std::optional<FrameDetector> frame_detector = FrameDetector_PowerAverage;
    SweepDetector sweep_detector = SweepDetector_Rms;
    std::uint32_t trace_points = 6000;
    std::optional<PointsPolicy> points_policy;
    BandwidthDivider divider = BandwidthDivider_Off;
};

std::optional<Preset> FindPreset(std::int32_t number) {
    switch (number) {
        case SWP_Preset_Narrow:
            return Preset{.centre_hz = 1e9,
                          .band = {{.span_hz = 25e6, .rbw_hz = 100}},
                          .window = WindowType_BlackmanNuttall,
                          .time_mode = SweepTimeMode_FrameCount,
                          .sweep_time = 20,
                          .sweep_detector = SweepDetector_PeakSamplePair,
                          .trace_points = 100'000,
                          .points_policy = PointsPolicy_Close};
        case SWP_Preset_Averaged:
            return Preset{.vbw_mode = VBWMode_Tenth,
                          .time_mode = SweepTimeMode_Times10,
                          .sweep_detector = SweepDetector_Sample,
                          .trace_points = 100'000};
        case SWP_Preset_Power5MHz:
        case SWP_Preset_Power5MHzAlt:
            return Preset{.band = {{.span_hz = 5e6, .rbw_hz = 5e3}},
                          .time_mode = SweepTimeMode_Seconds,
                          .sweep_time = 0.05};
        case SWP_Preset_Power15MHz:
            return Preset{.band = {{.span_hz = 15e6, .rbw_hz = 5e3}},
                          .vbw_mode = VBWMode_Tenth,
                          .time_mode = SweepTimeMode_FrameCount,
                          .sweep_time = 10,
                          .trace_points = 10'000};
        case SWP_Preset_Peaks10MHz:
            return Preset{.band = {{.span_hz = 10e6, .rbw_hz = 1e3}},
                          .vbw_mode = VBWMode_Hundredth,
                          .frame_detector = std::nullopt,
                          .sweep_detector = SweepDetector_Maximum,
                          .divider = BandwidthDivider_Halves};
        default: return std::nullopt;
    }
}

// Span and RBW change in any entry mode, the frequencies only in start-stop mode. Without a centre
// of its own, a band stays around the middle of the entered range: 5 MHz on 1.0 to 1.2 GHz gives a
// centre of 1.1 GHz and limits of 1.0975 and 1.1025 GHz.
void SetBand(const Preset::Band& band, std::optional<double> centre_hz, SWP_Profile& profile) {
    profile.Span = band.span_hz;
    profile.RBW = band.rbw_hz;
    profile.RBWMode = RBWMode_Manual;
    if (profile.FreqEntryMode != FreqEntryMode_StartStop) return;
    // Has to come before the limits are overwritten, since the midpoint is taken from the entered
    // ones.
    profile.CenterFreq = centre_hz.value_or((profile.StartFreq + profile.StopFreq) / 2);
    profile.StartFreq = profile.CenterFreq - band.span_hz / 2;
    profile.StopFreq = profile.CenterFreq + band.span_hz / 2;
}

}  // namespace

SWP_Profile SWP_ProfileDeInit(const DeviceCore& core) {
    const ReceiverTraits& receiver = core.traits.receiver;
    const Range<double> coverage_hz = core.calibration.freq_strategy.CoverageHz();
    const double start_hz = coverage_hz.min;
    // The centre and span below are worked out from this extended stop, so that both ways of
    // entering a range describe the same band.
    const double stop_hz = coverage_hz.max + kSweepOverrunHz;
    return {
        .StartFreq = start_hz,
        .StopFreq = stop_hz,
        .CenterFreq = (start_hz + stop_hz) / 2,
        .Span = stop_hz - start_hz,
        .RBW = receiver.default_rbw_hz,
        .VBW = 300e3,
        .Reserved0 = -1,
        .Window = WindowType_BlackmanNuttall,
        .RBWMode = RBWMode_Auto,
        .VBWMode = VBWMode_Tenfold,
        .FrameDetector = FrameDetector_Maximum,
        .TracePoints = 4000,
        .BandwidthDivider = receiver.default_bandwidth_divider,
        .RefClockFreq = core.calibration.ref_clock_hz,
        .IFGainColumn = receiver.default_if_gain_column,
        .Atten = -1,
    };
}

SWP_EZProfile SWP_EZProfileDeInit(const DeviceCore& core) {
    SWP_EZProfile profile = Shorten(SWP_ProfileDeInit(core));
    // These two differ from the full defaults. Both are shared fields, so they survive Expand.
    profile.RBWMode = RBWMode_Manual;
    profile.FrameDetector = FrameDetector_Last;
    return profile;
}

SWP_Profile Expand(const DeviceCore& core, const SWP_EZProfile& profile) {
    SWP_Profile full = SWP_ProfileDeInit(core);
    CopySharedFields(profile, full);
    return full;
}

// Drops whatever CopySharedFields does not list, such as PointsPolicy and Atten. A later Expand
// brings back the device's defaults for those, not the values dropped here.
SWP_EZProfile Shorten(const SWP_Profile& profile) {
    SWP_EZProfile shortened{};
    CopySharedFields(profile, shortened);
    return shortened;
}

Status ApplyPreset(std::int32_t preset, SWP_Profile& profile) {
    const std::optional<Preset> found = FindPreset(preset);
    if (!found) return RC_NotSupported;

    if (found->band) SetBand(*found->band, found->centre_hz, profile);
    if (found->sweep_time) profile.SweepTime = *found->sweep_time;
    if (found->frame_detector) profile.FrameDetector = *found->frame_detector;
    if (found->points_policy) profile.PointsPolicy = *found->points_policy;
    profile.Window = found->window;
    profile.VBWMode = found->vbw_mode;
    profile.SweepTimeMode = found->time_mode;
    profile.SweepDetectorEnable = 1;
    profile.SweepDetector = found->sweep_detector;
    profile.TracePoints = found->trace_points;
    profile.BandwidthDivider = found->divider;
    return RC_Ok;
}

}  // namespace vexo
