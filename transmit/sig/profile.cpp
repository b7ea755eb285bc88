#include "transmit/sig/profile.hpp"

#include <algorithm>
#include <limits>

#include "transmit/sig/tx_hardware_config.hpp"

namespace vexo {
namespace {

constexpr double kWidebandSampleClockHz = 9e9;
constexpr std::uint32_t kLastAddress = kWaveformMemorySamples - 1;

constexpr SIG_Profile kDefaults{
    .CWFreq = 1e9,
    .SweepStartFreq = 1e7,
    .SweepStopFreq = 6e9,
    .SweepStepFreq = 1e7,
    .LevelSweepStart = -127,
    .LevelSweepStep = 1,
    .DwellTime = 1,
    .SampleClock = kFixedSampleClockHz,
    .SampleWidth = 2,
    .Mode = SIG_Mode_Off,
    .PlayMode = SIG_PlayMode_Once,
    .PlayParamP1 = 16,
    .PlayParamP2 = 1'000'000,
    .RepeatCount = 88,
    .PlayParamP3 = 100,
    .PlayParamP4 = 200,
    .DownloadEndAddress = kLastAddress,
    .PlayEndAddress = kLastAddress,
    .GainFactorI = 1,
    .GainFactorQ = 1,
    .LevelCapSelector = 3,
    .ConfigurationOnly = 1,
    .ManualCode1 = 1,
    .ManualCode2 = 10,
    .ManualFlag0 = 1,
};

template <std::floating_point Real>
std::uint32_t CountPoints(Real start, Real stop, Real step) {
    if (stop < start) return 0;
    return Truncate<std::uint32_t>((stop - start) / std::max<Real>(step, 1) + 1);
}

}  // namespace

SigLimits SigLimitsOf(const ModelTraits& traits, double receiver_start_hz) {
    if (traits.family == ModelFamily::kC) {
        constexpr double kTopHz = 6.37e9;
        // Should a calibration file put the start above the top, the upper limits still hold.
        const double span_hz = kTopHz - receiver_start_hz;
        return {.frequency_hz = {std::min(receiver_start_hz, kTopHz), kTopHz},
                .frequency_step_hz = {std::min(1.0, span_hz), span_hz},
                .level_dbm = {-100, 23},
                .sample_width_bits = {1, 1024}};
    }
    // Model 80 has wider limits of its own. A model of no family takes those of model 33.
    const bool family_d = traits.family == ModelFamily::kD;
    return {.frequency_hz = {1000, family_d ? 9e9 : 6e9},
            .frequency_step_hz = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()},
            .level_dbm = {-127, 30},
            .sample_width_bits = family_d ? Range<double>{8, 32768} : Range<double>{1, 1024}};
}

SIG_Profile DefaultSigProfile(const TransmitterTraits& transmitter, double ref_clock_hz) {
    SIG_Profile profile = kDefaults;
    if (transmitter.wideband) profile.SampleClock = kWidebandSampleClockHz;
    profile.RefClockFreq = ref_clock_hz;
    return profile;
}

bool CannotBeApplied(const SIG_Profile& profile) {
    return AnyNaN(profile.CWFreq, profile.SweepStartFreq, profile.SweepStopFreq, profile.SweepStepFreq,
                  profile.OutputLevel, profile.LevelSweepStart, profile.LevelSweepStop, profile.DwellTime,
                  profile.SampleWidth) ||
           AnyNotFinite(profile.LevelSweepStep, profile.SampleClock, profile.RefClockFreq,
                        profile.GainFactorI, profile.GainFactorQ, profile.CountG);
}

SIG_Profile SIG_ClampProfile(SIG_Profile profile, const SigLimits& limits) {
    constexpr double kHourMs = 3.6e6;
    profile.CWFreq = limits.frequency_hz.Clamp(profile.CWFreq);
    profile.SweepStartFreq = limits.frequency_hz.Clamp(profile.SweepStartFreq);
    profile.SweepStopFreq = limits.frequency_hz.Clamp(profile.SweepStopFreq);
    profile.SweepStepFreq = limits.frequency_step_hz.Clamp(profile.SweepStepFreq);
    profile.OutputLevel = limits.level_dbm.Clamp(profile.OutputLevel);
    profile.LevelSweepStart = limits.level_dbm.Clamp(profile.LevelSweepStart);
    profile.LevelSweepStop = limits.level_dbm.Clamp(profile.LevelSweepStop);
    profile.DwellTime = Range{0.0, kHourMs}.Clamp(profile.DwellTime);
    profile.SampleWidth = limits.sample_width_bits.Clamp(profile.SampleWidth);
    ClampSelector(profile.Mode, {SIG_Mode_Off, SIG_Mode_ManualCodes});
    ClampSelector(profile.SubMode, {0, 2});
    ClampSelector(profile.LevelCapSelector, {0, 5});
    ClampSelector(profile.SelectorH, {0, 4});
    ClampSelector(profile.SelectorJ, {0, 3});
    ClampSelector(profile.SelectorK, {0, 3});
    ClampSelector(profile.SelectorL, {0, 1});
    ClampSelector(profile.SelectorM, {0, 1});
    return profile;
}

bool CapsLevel(const SIG_Profile& profile) {
    return profile.LevelCapSelector == 1 || profile.LevelCapSelector == 5;
}

std::uint32_t SweepPoints(const SIG_Profile& profile) {
    // Modes 2 and 4 have no names, but sweep like the modes after them.
    switch (profile.Mode) {
        case 2:
        case SIG_Mode_FrequencySweep:
            return CountPoints(profile.SweepStartFreq, profile.SweepStopFreq, profile.SweepStepFreq);
        case 4:
        case SIG_Mode_LevelSweep:
            // In the precision that the instrument counts them in.
            return CountPoints(static_cast<float>(profile.LevelSweepStart),
                               static_cast<float>(profile.LevelSweepStop),
                               static_cast<float>(profile.LevelSweepStep));
        default: return 1;
    }
}

}  // namespace vexo
