#include "tests/harness/fields.hpp"
#include "tests/harness/models.hpp"
#include "tests/harness/rig.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

TEST(RealTimeDefaults, AreThoseOfTheModel) {
    for (const int model : {10, 33, 53, 54, 56, 58, 60, 91}) {
        OpenRig rig(Link::kEthernet, static_cast<std::uint16_t>(model));
        RTA_Profile p;
        std::memset(&p, 0x5A, sizeof p);
        ASSERT_EQ(RTA_ProfileDeInit(rig.Handle(), &p), RC_Ok);
        ExpectFields("model " + std::to_string(model),
                     {{"CenterFreq", p.CenterFreq, 1e9},
                      {"RefLevel", p.RefLevel, 0},
                      {"RBW", p.RBW, 1e5},
                      {"VBW", p.VBW, 1e6},
                      {"RBWMode", p.RBWMode, 1},
                      {"VBWMode", p.VBWMode, 4},
                      {"Decimation", p.Decimation, IsAmong(model, {54, 56, 57}) ? 2 : 1},
                      {"Window", p.Window, 1},
                      {"FrameCountMode", p.FrameCountMode, 2},
                      {"FrameCountParam", p.FrameCountParam, 0},
                      {"FrameDetector", p.FrameDetector, 1},
                      {"TraceDetectorEnable", p.TraceDetectorEnable, 0},
                      {"TraceRatio", p.TraceRatio, 1},
                      {"TraceDetector", p.TraceDetector, 2},
                      {"InputSelect", p.InputSelect, 0},
                      {"BusTimeout", p.BusTimeout, 2000},
                      {"TriggerSource", p.TriggerSource, 2},
                      {"TriggerOptionA", p.TriggerOptionA, 0},
                      {"TriggerMode", p.TriggerMode, 0},
                      {"FrameTime", p.FrameTime, 1},
                      {"TriggerOptionB", p.TriggerOptionB, 0},
                      {"TriggerOptionC", p.TriggerOptionC, 0},
                      {"TriggerLevel", p.TriggerLevel, -10},
                      {"PreTriggerTime", p.PreTriggerTime, 0},
                      {"TriggerDelay", p.TriggerDelay, 0},
                      {"PostTriggerTime", p.PostTriggerTime, 0},
                      {"TriggerOptionD", p.TriggerOptionD, 1},
                      {"TriggerWindow", p.TriggerWindow, 1},
                      {"RepeatEnable", p.RepeatEnable, 0},
                      {"RepeatPeriod", p.RepeatPeriod, 0.2},
                      {"RepeatCount", p.RepeatCount, 4},
                      {"GainPolicy", p.GainPolicy, 0},
                      {"FirstGainState", p.FirstGainState, 0},
                      {"IFGainRow", p.IFGainRow, 0},
                      {"IFGainColumn", p.IFGainColumn,
                       InFamilyC(model) ? 3
                       : model >= 90    ? 4
                                        : 2},
                      {"Spare1", p.Spare1, 0},
                      {"SyncMode", p.SyncMode, 0},
                      {"RefClockFreq", p.RefClockFreq, 10e6},
                      {"RefClockSelect", p.RefClockSelect, 0},
                      {"Reserved1", p.Reserved1, 0},
                      {"Reserved2", p.Reserved2, 0},
                      {"Atten", p.Atten, -1},
                      {"OffsetMode", p.OffsetMode, 1},
                      {"QDCMode", p.QDCMode, InFamilyC(model) ? 2 : 0},
                      {"QDCTerm1", p.QDCTerm1, 1},
                      {"QDCTerm2", p.QDCTerm2, 1},
                      {"QDCTerm3", p.QDCTerm3, 0},
                      {"OffsetA", p.OffsetA, 0},
                      {"OffsetB", p.OffsetB, 0},
                      {"AuxMode", p.AuxMode, 0}});
    }
}

}  // namespace
}  // namespace vexo::test
