/*
 * Checks the default real-time profile of eight models, with a newly opened rig for each: first
 * the fields listed here, then those that SharedStreamDefaults expects for the model.
 */
#include "tests/harness/fields.hpp"
#include "tests/harness/models.hpp"
#include "tests/harness/rig.hpp"
#include "tests/harness/stream_defaults.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

TEST(RealTimeDefaults, AreThoseOfTheModel) {
    for (const int model : {10, 33, 53, 54, 56, 58, 60, 91}) {
        OpenRig rig(Link::kEthernet, static_cast<std::uint16_t>(model));
        RTA_Profile p;
        // The fill makes a field that the call leaves unwritten differ from its expected value,
        // where zeros could pass for RefLevel or FrameCountParam.
        std::memset(&p, 0x5A, sizeof p);
        ASSERT_EQ(RTA_ProfileDeInit(rig.Handle(), &p), RC_Ok);
        // Decimation is the one field in this list that depends on the model: 2 for 54 and 56, and
        // 1 for the other six.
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
                      {"FrameTime", p.FrameTime, 1}});
        ExpectFields("model " + std::to_string(model), SharedStreamDefaults(p, model));
    }
}

}  // namespace
}  // namespace vexo::test
