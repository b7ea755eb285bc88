// Each field that the sweep's clamp holds, once below its floor and once above its ceiling. The clamp
// compares 32-bit fields as signed numbers, all but the trace points and the hop delay, so -1 is below the
// floor of every enumeration.

#include <cmath>

#include "api/device_object.hpp"
#include "receive/swp/clamp.hpp"
#include "tests/harness/fields.hpp"
#include "tests/harness/rig.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

using P = SWP_Profile;

void ExpectBounds(Rig& rig, const std::vector<Bound<P>>& bounds) {
    SWP_Profile defaults;
    ASSERT_EQ(SWP_ProfileDeInit(rig.Handle(), &defaults), RC_Ok);
    const DeviceCore& core = (**rig.Handle()).core;
    for (const Bound<P>& bound : bounds) {
        for (const auto& [given, expected] :
             {std::pair(bound.below, bound.floor), {bound.above, bound.ceiling}}) {
            if (std::isnan(given)) continue;
            SWP_Profile profile = defaults;
            bound.set(profile, given);
            EXPECT_DOUBLE_EQ(bound.get(SWP_ClampProfile(core, profile)), expected)
                << bound.name << " = " << given;
        }
    }
}

std::vector<Bound<P>> SharedBounds() {
    return {
        VEXO_BOUND(P, SweepTime, 0.01, 0.1, 1e5, 9999),
        VEXO_BOUND(P, FreqEntryMode, -1, 0, 2, 1),
        VEXO_BOUND(P, Window, -1, 0, 2, 1),
        VEXO_BOUND(P, RBWMode, -1, 0, 4, 3),
        VEXO_BOUND(P, VBWMode, -1, 0, 5, 4),
        VEXO_BOUND(P, SweepTimeMode, -1, 0, 9, 8),
        VEXO_BOUND(P, FrameDetector, -1, 0, 8, 7),
        VEXO_BOUND(P, IndexReport, -1, 0, 2, 1),
        VEXO_BOUND(P, SweepDetectorEnable, -1, 0, 2, 1),
        VEXO_BOUND(P, SweepDetector, -1, 0, 7, 6),
        VEXO_BOUND(P, TracePoints, 0, 1, 200'000, 100'001),
        VEXO_BOUND(P, PointsPolicy, -1, 0, 3, 2),
        VEXO_BOUND(P, SpanTrim, -1, 0, 2, 1),
        VEXO_BOUND(P, FFTStrategy, -1, 0, 7, 6),
        VEXO_BOUND(P, BandwidthDivider, -1, 0, 3, 2),
        VEXO_BOUND(P, SyncMode, -1, 0, 4, 3),
        VEXO_BOUND(P, RefClockFreq, 1e6, 5e6, 1e9, 4e8),
        VEXO_BOUND(P, RefClockSelect, kNoValue, 0, 2, 1),
        // The sweep knows fewer of these than the limits allow, and the others become 0.
        VEXO_BOUND(P, TriggerSource, -1, 0, 3, 0),
        VEXO_BOUND(P, TriggerOptionA, -1, 0, 2, 0),
        VEXO_BOUND(P, TriggerOptionB, -1, 0, 4, 3),
        VEXO_BOUND(P, TriggerOptionC, -1, 0, 2, 1),
        VEXO_BOUND(P, HopDelay, kNoValue, 0, 6000, 5000),
        VEXO_BOUND(P, GainPolicy, -1, 0, 2, 1),
        VEXO_BOUND(P, KeepHopDescriptors, kNoValue, 0, 2, 1),
        VEXO_BOUND(P, TraceMode, -1, 0, 4, 3),
        VEXO_BOUND(P, AuxMode, -1, 0, 4, 3),
    };
}

TEST(SweepClampBounds, FirstFamily) {
    OpenRig rig(Link::kEthernet, 60);
    auto bounds = SharedBounds();
    bounds.push_back(VEXO_BOUND(P, RefLevel, -200, -100, 30, 23));
    bounds.push_back(VEXO_BOUND(P, RBW, 0.01, 0.1, 1e8, 1e7));
    bounds.push_back(VEXO_BOUND(P, VBW, 0.01, 0.1, 1e8, 1e7));
    bounds.push_back(VEXO_BOUND(P, InputSelect, -1, 0, 1, 0));
    ExpectBounds(rig, bounds);
}

TEST(SweepClampBounds, SecondFamily) {
    OpenRig rig(Link::kEthernet, kAnalyserModel);
    auto bounds = SharedBounds();
    bounds.push_back(VEXO_BOUND(P, RefLevel, -200, -100, 40, 30));
    bounds.push_back(VEXO_BOUND(P, InputSelect, 1, 2, 6, 5));
    ExpectBounds(rig, bounds);
}

TEST(SweepClampBounds, ANarrowModelHasANarrowerBandwidth) {
    OpenRig rig(Link::kEthernet, 58);
    ExpectBounds(rig, {VEXO_BOUND(P, RBW, 0.01, 0.1, 1e7, 2.5e6), VEXO_BOUND(P, VBW, 0.01, 0.1, 1e7, 2.5e6),
                       VEXO_BOUND(P, InputSelect, -1, 0, 2, 1)});
}

}  // namespace
}  // namespace vexo::test
