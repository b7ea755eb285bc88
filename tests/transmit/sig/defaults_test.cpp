#include "tests/harness/fields.hpp"
#include "tests/harness/rig.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

// Three selectors are left as the caller had them.
constexpr std::int32_t kCallers = 0x5A5A5A5A;

TEST(SignalSourceDefaults, AreThoseOfTheModel) {
    for (const int model : {33, 56, 57, 80}) {
        OpenRig rig(Link::kEthernet, static_cast<std::uint16_t>(model));
        SIG_Profile p;
        std::memset(&p, 0x5A, sizeof p);
        ASSERT_EQ(SIG_ProfileDeInit(rig.Handle(), &p), RC_Ok);
        ExpectFields("model " + std::to_string(model),
                     {{"CWFreq", p.CWFreq, 1e9},
                      {"SweepStartFreq", p.SweepStartFreq, 1e7},
                      {"SweepStopFreq", p.SweepStopFreq, 6e9},
                      {"SweepStepFreq", p.SweepStepFreq, 1e7},
                      {"OutputLevel", p.OutputLevel, 0},
                      {"LevelSweepStart", p.LevelSweepStart, -127},
                      {"LevelSweepStop", p.LevelSweepStop, 0},
                      {"LevelSweepStep", p.LevelSweepStep, 1},
                      {"DwellTime", p.DwellTime, 1},
                      {"SampleClock", p.SampleClock, model >= 80 && model <= 89 ? 9e9 : 1e8},
                      {"SampleWidth", p.SampleWidth, 2},
                      {"RefClockFreq", p.RefClockFreq, 1e7},
                      {"SyncMode", p.SyncMode, 0},
                      {"Mode", p.Mode, 0},
                      {"SubMode", p.SubMode, 0},
                      {"PlayMode", p.PlayMode, 2},
                      {"PlayParamP1", p.PlayParamP1, 16},
                      {"PlayParamP2", p.PlayParamP2, 1'000'000},
                      {"RepeatCount", p.RepeatCount, 88},
                      {"PlayParamP3", p.PlayParamP3, 100},
                      {"PlayParamP4", p.PlayParamP4, 200},
                      {"DownloadStartAddress", p.DownloadStartAddress, 0},
                      {"DownloadEndAddress", p.DownloadEndAddress, (1 << 30) - 1},
                      {"PlayStartAddress", p.PlayStartAddress, 0},
                      {"PlayEndAddress", p.PlayEndAddress, (1 << 30) - 1},
                      {"OffsetLow", p.OffsetLow, 0},
                      {"OffsetHigh", p.OffsetHigh, 0},
                      {"WordE", p.WordE, 0},
                      {"WordF", p.WordF, 0},
                      {"GainFactorI", p.GainFactorI, 1},
                      {"GainFactorQ", p.GainFactorQ, 1},
                      {"CountG", p.CountG, 0},
                      {"LevelCapSelector", p.LevelCapSelector, 3},
                      {"SelectorH", p.SelectorH, kCallers},
                      {"SelectorJ", p.SelectorJ, kCallers},
                      {"SelectorK", p.SelectorK, kCallers},
                      {"SelectorL", p.SelectorL, 0},
                      {"SelectorM", p.SelectorM, 0},
                      {"ConfigurationOnly", p.ConfigurationOnly, 1},
                      {"Framing", p.Framing, 0},
                      {"ManualCode0", p.ManualCode0, 0},
                      {"ManualCode1", p.ManualCode1, 1},
                      {"ManualCode2", p.ManualCode2, 10},
                      {"ManualFlag0", p.ManualFlag0, 1},
                      {"ManualFlag1", p.ManualFlag1, 0}});
    }
}

}  // namespace
}  // namespace vexo::test
