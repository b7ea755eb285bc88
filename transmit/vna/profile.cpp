/*
 * Gives a network analyser sweep its starting values, forces a profile into range and works out
 * what the sweep measures. The sample count divides by the bandwidth and the point count by the
 * step, so a profile goes through the clamp before either is taken. The grid and the sweep's
 * description both start from the same clamped frequencies, and the shorter of their two counts is
 * reported.
 */
#include "transmit/vna/profile.hpp"

#include <algorithm>

#include "support/numeric.hpp"

namespace vexo {

VNA_Profile DefaultVnaProfile(double ref_clock_hz) {
    return {
        .CWFreq = 1e6,
        .StartFreq = 1e6,
        .StopFreq = 1e9,
        .StepFreq = 1e6,
        .SourceLevel = -10,
        .LevelL1 = -40,
        .LevelL2 = -10,
        .LevelL3 = -2,
        .IFBandwidth = 200e3,
        .RefClockFreq = ref_clock_hz,
        .MeasurementMode = VNA_MeasurementMode_Through,
        .SelectorS2 = 3,
        .SelectorS4 = 1,
    };
}

bool HasNaN(const VNA_Profile& profile) {
    return AnyNaN(profile.CWFreq, profile.StartFreq, profile.StopFreq, profile.StepFreq, profile.SourceLevel,
                  profile.LevelL1, profile.LevelL2, profile.LevelL3, profile.LevelL4, profile.IFBandwidth,
                  profile.Reserved, profile.RefClockFreq);
}

VNA_Profile VNA_ClampProfile(VNA_Profile profile) {
    constexpr Range kFrequencyHz{1e3, 6e9};
    constexpr Range kLevelDbm{-127.0, 30.0};
    profile.CWFreq = kFrequencyHz.Clamp(profile.CWFreq);
    profile.StartFreq = kFrequencyHz.Clamp(profile.StartFreq);
    profile.StopFreq = kFrequencyHz.Clamp(profile.StopFreq);
    profile.StepFreq = kFrequencyHz.Clamp(profile.StepFreq);
    profile.SourceLevel = kLevelDbm.Clamp(profile.SourceLevel);
    profile.LevelL1 = kLevelDbm.Clamp(profile.LevelL1);
    profile.LevelL2 = kLevelDbm.max;
    profile.LevelL3 = kLevelDbm.max;
    // This level has a floor of its own, -100 instead of -127, under the shared top of 30.
    profile.LevelL4 = Range{-100.0, kLevelDbm.max}.Clamp(profile.LevelL4);
    profile.IFBandwidth = Range{1.0, 1e7}.Clamp(profile.IFBandwidth);
    profile.Reserved = Range{0.0, 1e5}.Clamp(profile.Reserved);
    profile.RefClockFreq = Range{1e7, 1e8}.Clamp(profile.RefClockFreq);
    ClampSelector(profile.SyncMode, {0, 1});
    ClampSelector(profile.MeasurementMode, {0, 2});
    ClampSelector(profile.SelectorS1, {0, 1});
    ClampSelector(profile.SelectorS2, {0, 4});
    ClampSelector(profile.SelectorS3, {0, 3});
    ClampSelector(profile.SelectorS4, {0, 3});
    return profile;
}

// At 200 kHz this is 2 * 7.54e8 / 2e5 = 7540 samples, 3770 for each channel. The clamp's floor of
// 1 Hz gives 1.508e9, which an int32_t still holds.
std::int32_t SamplesOfBothChannels(const VNA_Profile& profile) {
    constexpr double kSamplesAtOneHertz = 7.54e8;
    return Truncate<std::int32_t>(2 * kSamplesAtOneHertz / profile.IFBandwidth);
}

WholeHertzGrid InstrumentGrid(const VNA_Profile& profile) {
    // The clamp lets a frequency reach 6e9, more than 32 bits hold, hence the 64-bit fields.
    return {.start_hz = Truncate<std::int64_t>(profile.StartFreq),
            .stop_hz = Truncate<std::int64_t>(profile.StopFreq),
            .step_hz = Truncate<std::int64_t>(profile.StepFreq)};
}

VNA_Info DescribeSweep(const VNA_Profile& profile) {
    // Adding the 1 can round a count just under a whole one up, and give the sweep a point above its stop.
    // The instrument's grid never lacks a point that the sweep truly has, so it bounds the count.
    const std::int32_t points =
        Truncate<std::int32_t>((profile.StopFreq - profile.StartFreq) / profile.StepFreq + 1);
    // From 1000 to 1003 Hz by 1.5 the sweep has 3 points, but the grid steps by 1 and has 4, so
    // the result is 3. The smaller count never exceeds `points`, so the cast back to 32 bits loses
    // nothing.
    return {
        .StartFreq = profile.StartFreq,
        .StopFreq = profile.StopFreq,
        .StepFreq = profile.StepFreq,
        .Points = static_cast<std::int32_t>(std::min<std::int64_t>(points, InstrumentGrid(profile).Points())),
        .SamplesPerPoint = SamplesOfBothChannels(profile) / 2};
}

}  // namespace vexo
