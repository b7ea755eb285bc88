// The defaults of the generators and of the network analyser, each as its documentation gives them.
#include "tests/harness/fields.hpp"
#include "tests/harness/rig.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

void ExpectAnalogDefaults(const std::string& slot, DeviceObject** handle) {
    ASG_Profile p;
    std::memset(&p, 0x5A, sizeof p);
    ASSERT_EQ(ASG_ProfileDeInit(handle, &p), RC_Ok) << slot;
    ExpectFields("analog generator, " + slot, {{"CWFreq", p.CWFreq, 1e9},
                                               {"OutputLevel", p.OutputLevel, -20},
                                               {"SweepStartFreq", p.SweepStartFreq, 1e6},
                                               {"SweepStopFreq", p.SweepStopFreq, 6e9},
                                               {"SweepStepFreq", p.SweepStepFreq, 1e6},
                                               {"LevelSweepStart", p.LevelSweepStart, -40},
                                               {"LevelSweepStop", p.LevelSweepStop, -20},
                                               {"LevelSweepStep", p.LevelSweepStep, 1},
                                               {"DwellTime", p.DwellTime, 0.001},
                                               {"RefClockFreq", p.RefClockFreq, 1e7},
                                               {"SyncMode", p.SyncMode, 0},
                                               {"LevelCapSelector", p.LevelCapSelector, 0},
                                               {"GeneratorMode", p.GeneratorMode, 0},
                                               {"SweepShape", p.SweepShape, 0},
                                               {"SelectorJ", p.SelectorJ, 1},
                                               {"SelectorK", p.SelectorK, 0}});
}

// The defaults are the same whatever the slot holds, and do not read it.
TEST(TransmitDefaults, AnalogGeneratorNeedsNoDevice) {
    ExpectAnalogDefaults("no slot", nullptr);
    DeviceObject* empty = nullptr;
    ExpectAnalogDefaults("an empty slot", &empty);
    VirtualDevice device;
    ExpectAnalogDefaults("an open device", device.Handle());
}

TEST(TransmitDefaults, VectorGeneratorFollowsTheModelsSampleClock) {
    for (const int model : {56, 57, 80}) {
        OpenRig rig(Link::kEthernet, static_cast<std::uint16_t>(model));
        VSG_Profile p;
        std::memset(&p, 0x5A, sizeof p);
        ASSERT_EQ(VSG_ProfileDeInit(rig.Handle(), &p), RC_Ok);
        ExpectFields("model " + std::to_string(model),
                     {{"CenterFreq", p.CenterFreq, 1e9},
                      {"OutputLevel", p.OutputLevel, -35},
                      {"SampleClock", p.SampleClock, model >= 80 && model <= 89 ? 9e9 : 1e8},
                      {"SampleWidth", p.SampleWidth, 8},
                      {"PlayParamP2", p.PlayParamP2, 1U << 30},
                      {"RepeatCount", p.RepeatCount, 1},
                      {"PlayParamP3", p.PlayParamP3, 0},
                      {"PlayParamP4", p.PlayParamP4, 0},
                      {"PlayStartAddress", p.PlayStartAddress, 0},
                      {"PlayEndAddress", p.PlayEndAddress, (1U << 30) - 1},
                      {"RefClockFreq", p.RefClockFreq, 1e7},
                      {"SyncMode", p.SyncMode, 0},
                      {"GeneratorMode", p.GeneratorMode, 2},
                      {"LevelCapSelector", p.LevelCapSelector, 0},
                      {"PlayParamP1", p.PlayParamP1, 16}});
    }
}

TEST(TransmitDefaults, NetworkAnalyser) {
    OpenRig rig(Link::kEthernet, kAnalyserModel);
    VNA_Profile p;
    std::memset(&p, 0x5A, sizeof p);
    ASSERT_EQ(VNA_ProfileDeInit(rig.Handle(), &p), RC_Ok);
    ExpectFields("network analyser", {{"CWFreq", p.CWFreq, 1e6},
                                      {"StartFreq", p.StartFreq, 1e6},
                                      {"StopFreq", p.StopFreq, 1e9},
                                      {"StepFreq", p.StepFreq, 1e6},
                                      {"SourceLevel", p.SourceLevel, -10},
                                      {"LevelL1", p.LevelL1, -40},
                                      {"LevelL2", p.LevelL2, -10},
                                      {"LevelL3", p.LevelL3, -2},
                                      {"LevelL4", p.LevelL4, 0},
                                      {"IFBandwidth", p.IFBandwidth, 200e3},
                                      {"Reserved", p.Reserved, 0},
                                      {"RefClockFreq", p.RefClockFreq, 1e7},
                                      {"SyncMode", p.SyncMode, 0},
                                      {"MeasurementMode", p.MeasurementMode, 1},
                                      {"SelectorS1", p.SelectorS1, 0},
                                      {"SelectorS2", p.SelectorS2, 3},
                                      {"SelectorS3", p.SelectorS3, 0},
                                      {"SelectorS4", p.SelectorS4, 1}});
}

}  // namespace
}  // namespace vexo::test
