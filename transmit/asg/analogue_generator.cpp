#include "transmit/asg/analogue_generator.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "support/numeric.hpp"

namespace vexo {
namespace {

constexpr double kMsPerSecond = 1000;

// The signal source's value for each of the generator's. Either way, one that is not listed becomes 0.
using Equivalents = std::span<const std::int32_t>;
constexpr std::array<std::int32_t, 4> kModes{SIG_Mode_Off, SIG_Mode_CW, SIG_Mode_FrequencySweep,
                                             SIG_Mode_LevelSweep};
constexpr std::array<std::int32_t, 3> kSweepShapes{0, 1, 4};

std::int32_t ToSource(Equivalents equivalents, std::uint32_t value) {
    return value < equivalents.size() ? equivalents[value] : 0;
}

std::uint32_t FromSource(Equivalents equivalents, std::int32_t value) {
    const auto found = std::ranges::find(equivalents, value);
    return found == equivalents.end() ? 0 : static_cast<std::uint32_t>(found - equivalents.begin());
}

// What an ASG_Profile and a SIG_Profile have with the same meaning, either way.
void CopySharedFields(const auto& from, auto& to) {
    to.CWFreq = from.CWFreq;
    to.OutputLevel = from.OutputLevel;
    to.SweepStartFreq = from.SweepStartFreq;
    to.SweepStopFreq = from.SweepStopFreq;
    to.SweepStepFreq = from.SweepStepFreq;
    to.LevelSweepStart = from.LevelSweepStart;
    to.LevelSweepStop = from.LevelSweepStop;
    to.LevelSweepStep = from.LevelSweepStep;
    to.RefClockFreq = from.RefClockFreq;
    to.SyncMode = from.SyncMode;
    to.LevelCapSelector = static_cast<decltype(to.LevelCapSelector)>(from.LevelCapSelector);
    to.SelectorJ = static_cast<decltype(to.SelectorJ)>(from.SelectorJ);
    to.SelectorK = static_cast<decltype(to.SelectorK)>(from.SelectorK);
}

SIG_Profile ToSigProfile(const DeviceCore& core, const ASG_Profile& profile) {
    SIG_Profile source = DefaultSigProfile(core);
    CopySharedFields(profile, source);
    source.DwellTime = profile.DwellTime * kMsPerSecond;
    source.Mode = ToSource(kModes, profile.GeneratorMode);
    source.SelectorH = ToSource(kSweepShapes, profile.SweepShape);
    source.PlayMode = SIG_PlayMode_Carrier;
    source.ConfigurationOnly = 1;

    // Another setting would pull the clock from under the receiver.
    if (core.traits.transmitter.shares_receiver_clock && core.rx_configured) {
        source.RefClockFreq = static_cast<double>(core.rx_config.ref_clock_millihertz) / 1000;
        source.SyncMode = core.rx_config.sync_mode;
    }
    return source;
}

// As the signal source's rule, checked here too, since the receiver's clock may stand in for the profile's.
bool CannotBeApplied(const ASG_Profile& profile) {
    return AnyNaN(profile.CWFreq, profile.OutputLevel, profile.SweepStartFreq, profile.SweepStopFreq,
                  profile.SweepStepFreq, profile.LevelSweepStart, profile.LevelSweepStop,
                  profile.DwellTime) ||
           AnyNotFinite(profile.LevelSweepStep, profile.RefClockFreq);
}

ASG_Profile ToAsgProfile(const SIG_Profile& source) {
    ASG_Profile profile{.DwellTime = source.DwellTime / kMsPerSecond,
                        .GeneratorMode = FromSource(kModes, source.Mode),
                        .SweepShape = FromSource(kSweepShapes, source.SelectorH)};
    CopySharedFields(source, profile);
    return profile;
}

}  // namespace

ASG_Profile DefaultAsgProfile() {
    return {
        .CWFreq = 1e9,
        .OutputLevel = -20,
        .SweepStartFreq = 1e6,
        .SweepStopFreq = 6e9,
        .SweepStepFreq = 1e6,
        .LevelSweepStart = -40,
        .LevelSweepStop = -20,
        .LevelSweepStep = 1,
        .DwellTime = 0.001,
        .RefClockFreq = kNominalRefClockHz,
        .GeneratorMode = ASG_GeneratorMode_Off,
        .SelectorJ = 1,
    };
}

Status ASG_Configuration(DeviceCore& core, SigState& source, const ASG_Profile& in, ASG_Profile& out,
                         std::uint32_t& points) {
    Bus_ExpectInterruption(core.bus);
    if (!core.traits.transmitter.generates_analogue_signals) return RC_ModelNotSupported;
    if (CannotBeApplied(in)) return RC_InvalidConfiguration;

    const Status status = SIG_Configuration(core, source, ToSigProfile(core, in));
    if (WasApplied(status)) {
        out = ToAsgProfile(source.profile);
        points = source.points;
    }
    return status;
}

}  // namespace vexo
