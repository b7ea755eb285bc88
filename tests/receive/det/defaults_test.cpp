#include "tests/harness/fields.hpp"
#include "tests/harness/models.hpp"
#include "tests/harness/rig.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

TEST(PowerDetectorDefaults, AreThoseOfTheModel) {
    for (const int model : {10, 33, 53, 54, 57, 58, 60, 91}) {
        OpenRig rig(Link::kEthernet, static_cast<std::uint16_t>(model));
        DET_Profile p;
        std::memset(&p, 0x5A, sizeof p);
        ASSERT_EQ(DET_ProfileDeInit(rig.Handle(), &p), RC_Ok);
        ExpectFields("model " + std::to_string(model),
                     {{"CenterFreq", p.CenterFreq, 1e9},
                      {"RefLevel", p.RefLevel, 0},
                      {"Decimation", p.Decimation, IsAmong(model, {53, 55, 58, 59}) ? 1 : 2},
                      {"InputSelect", p.InputSelect, 0},
                      {"BusTimeout", p.BusTimeout, 2000},
                      {"TriggerSource", p.TriggerSource, 2},
                      {"TriggerOptionA", p.TriggerOptionA, 0},
                      {"TriggerMode", p.TriggerMode, 0},
                      {"SampleCount", p.SampleCount, 4096},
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
                      {"Detector", p.Detector, 0},
                      {"DetectionRatio", p.DetectionRatio, 1},
                      {"GainPolicy", p.GainPolicy, 0},
                      {"FirstGainState", p.FirstGainState, 0},
                      {"IFGainRow", p.IFGainRow, 0},
                      {"IFGainColumn", p.IFGainColumn,
                       InFamilyC(model) ? 3.0
                       : model >= 90    ? 4.0
                                        : 2.0},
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
