/*
 * Checks, model by model, the profile that DET_ProfileDeInit fills in, first the detector's own
 * fields and then those shared by the streams.
 */
#include "tests/harness/fields.hpp"
#include "tests/harness/models.hpp"
#include "tests/harness/rig.hpp"
#include "tests/harness/stream_defaults.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

TEST(PowerDetectorDefaults, AreThoseOfTheModel) {
    for (const int model : {10, 33, 53, 54, 57, 58, 60, 91}) {
        OpenRig rig(Link::kEthernet, static_cast<std::uint16_t>(model));
        DET_Profile p;
        // A field that the library leaves unwritten keeps this pattern and fails, where a zeroed
        // profile would hide it among the defaults of 0.
        std::memset(&p, 0x5A, sizeof p);
        ASSERT_EQ(DET_ProfileDeInit(rig.Handle(), &p), RC_Ok);
        // Of the models listed, 53 and 58 expect a decimation of 1 and the others 2.
        ExpectFields("model " + std::to_string(model),
                     {{"CenterFreq", p.CenterFreq, 1e9},
                      {"RefLevel", p.RefLevel, 0},
                      {"Decimation", p.Decimation, IsAmong(model, {53, 55, 58, 59}) ? 1 : 2},
                      {"SampleCount", p.SampleCount, 4096},
                      {"Detector", p.Detector, 0},
                      {"DetectionRatio", p.DetectionRatio, 1}});
        ExpectFields("model " + std::to_string(model), SharedStreamDefaults(p, model));
    }
}

}  // namespace
}  // namespace vexo::test
