/*
 * Translates the vector generator's public and private records to the signal source's profile and
 * back. Fields that both sides share go through templates that serve either direction, while the
 * modes are mapped by hand, because one generator mode stands for three play modes. The private
 * parameters are applied before the public record, which then replaces the source's mode unless
 * the generator is in private mode.
 */
#include "transmit/vsg/profile.hpp"

#include "core/calibration/cal_file.hpp"
#include "transmit/sig/profile.hpp"
#include "transmit/sig/tx_hardware_config.hpp"

namespace vexo {
namespace {

// Between a VSG_PrivateParam and a SIG_Profile, either way.
void CopyPrivateFields(const auto& from, auto& to) {
    // A private parameter missing from this list would neither reach the source nor get its
    // default, since both paths run through here.
    to.SweepStartFreq = from.SweepStartFreq;
    to.SweepStopFreq = from.SweepStopFreq;
    to.SweepStepFreq = from.SweepStepFreq;
    to.LevelSweepStart = from.LevelSweepStart;
    to.LevelSweepStop = from.LevelSweepStop;
    to.LevelSweepStep = from.LevelSweepStep;
    to.DwellTime = from.DwellTime;
    to.Mode = from.Mode;
    to.SubMode = from.SubMode;
    to.OffsetLow = from.OffsetLow;
    to.OffsetHigh = from.OffsetHigh;
    to.WordE = from.WordE;
    to.WordF = from.WordF;
    to.GainFactorI = from.GainFactorI;
    to.GainFactorQ = from.GainFactorQ;
    to.CountG = from.CountG;
    to.SelectorH = from.SelectorH;
    to.SelectorJ = from.SelectorJ;
    to.SelectorK = from.SelectorK;
    to.SelectorL = from.SelectorL;
    to.SelectorM = from.SelectorM;
    to.ConfigurationOnly = from.ConfigurationOnly;
    to.Framing = from.Framing;
    to.ManualCode0 = from.ManualCode0;
    to.ManualCode1 = from.ManualCode1;
    to.ManualCode2 = from.ManualCode2;
    to.ManualFlag0 = from.ManualFlag0;
    to.ManualFlag1 = from.ManualFlag1;
}

// What a VSG_Profile and a SIG_Profile have under the same names, either way.
void CopySharedFields(const auto& from, auto& to) {
    to.OutputLevel = from.OutputLevel;
    to.SampleClock = from.SampleClock;
    to.SampleWidth = from.SampleWidth;
    to.PlayParamP1 = from.PlayParamP1;
    to.PlayParamP2 = from.PlayParamP2;
    to.PlayParamP3 = from.PlayParamP3;
    to.PlayParamP4 = from.PlayParamP4;
    // The cast takes its type from the destination, so that one line works both ways. A negative
    // count passes through it as well; ApplyVsgProfile then puts 1 in its place for continuous
    // play.
    to.RepeatCount = static_cast<decltype(to.RepeatCount)>(from.RepeatCount);
    to.PlayStartAddress = from.PlayStartAddress;
    to.PlayEndAddress = from.PlayEndAddress;
    to.RefClockFreq = from.RefClockFreq;
    to.SyncMode = from.SyncMode;
    to.LevelCapSelector = static_cast<decltype(to.LevelCapSelector)>(from.LevelCapSelector);
}

// Only memory playback looks at the count: -1 plays continuously, 0 and 1 play once, 2 and more
// repeat. Modes without a case, such as off and private, give 0.
std::uint32_t PlayModeOf(const VSG_Profile& profile) {
    switch (profile.GeneratorMode) {
        case VSG_GeneratorMode_Stream: return SIG_PlayMode_Stream;
        case VSG_GeneratorMode_Carrier: return SIG_PlayMode_Carrier;
        case VSG_GeneratorMode_Memory:
            if (profile.RepeatCount < 0) return SIG_PlayMode_Continuous;
            return profile.RepeatCount > 1 ? SIG_PlayMode_Repeated : SIG_PlayMode_Once;
        default: return 0;
    }
}

// No play mode leads back to VSG_GeneratorMode_Private, so a profile applied in that mode reads
// back with a different one.
VSG_GeneratorMode GeneratorModeOf(std::uint32_t play_mode) {
    switch (play_mode) {
        case SIG_PlayMode_Stream: return VSG_GeneratorMode_Stream;
        case SIG_PlayMode_Carrier: return VSG_GeneratorMode_Carrier;
        case SIG_PlayMode_Once:
        case SIG_PlayMode_Continuous:
        case SIG_PlayMode_Repeated: return VSG_GeneratorMode_Memory;
        default: return VSG_GeneratorMode_Off;
    }
}

}  // namespace

VSG_Profile DefaultVsgProfile(const TransmitterTraits& transmitter) {
    // Designated initialisers must follow the order of declaration, which is why PlayParamP1
    // stands apart from PlayParamP2. Memory mode with a count of 1 means that the default plays
    // once.
    return {
        .CenterFreq = 1e9,
        .OutputLevel = -35,
        .SampleClock = DefaultSigProfile(transmitter, kNominalRefClockHz).SampleClock,
        .SampleWidth = 8,
        .PlayParamP2 = 1U << 30,
        .RepeatCount = 1,
        .PlayEndAddress = kWaveformMemorySamples - 1,
        .RefClockFreq = kNominalRefClockHz,
        .GeneratorMode = VSG_GeneratorMode_Memory,
        .PlayParamP1 = 16,
    };
}

VSG_PrivateParam DefaultVsgPrivateParam() {
    VSG_PrivateParam params{};
    // None of these defaults depends on the model or its clock.
    CopyPrivateFields(DefaultSigProfile({}, kNominalRefClockHz), params);
    // Set after the copy, which would otherwise overwrite it with the source's default mode.
    params.Mode = SIG_Mode_CW;
    return params;
}

void ApplyPrivateParam(const VSG_PrivateParam& params, SIG_Profile& source) {
    CopyPrivateFields(params, source);
}

void ApplyVsgProfile(const VSG_Profile& profile, SIG_Profile& source) {
    CopySharedFields(profile, source);
    source.CWFreq = profile.CenterFreq;
    // Private mode keeps the Mode that the private parameters gave, so those must already be in
    // `source`. Otherwise everything but off becomes CW, and the play mode tells stream, carrier
    // and memory apart.
    if (profile.GeneratorMode != VSG_GeneratorMode_Private) {
        source.Mode = profile.GeneratorMode == VSG_GeneratorMode_Off ? SIG_Mode_Off : SIG_Mode_CW;
    }
    source.PlayMode = PlayModeOf(profile);
    // Must follow both the shared copy, which brings the negative count, and the choice of play
    // mode, which reads it from `profile`.
    if (source.PlayMode == SIG_PlayMode_Continuous) source.RepeatCount = 1;
}

VSG_Profile ToVsgProfile(const SIG_Profile& source) {
    VSG_Profile profile{.CenterFreq = source.CWFreq, .GeneratorMode = GeneratorModeOf(source.PlayMode)};
    CopySharedFields(source, profile);
    // The source holds a count of 1 here, which would read as a single play. With -1 the profile
    // gives continuous play again when it is applied; a caller's -5 also comes back as -1.
    if (source.PlayMode == SIG_PlayMode_Continuous) profile.RepeatCount = -1;
    return profile;
}

}  // namespace vexo
