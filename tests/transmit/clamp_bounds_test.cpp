// Each field that the signal source's and the network analyser's clamps hold, once below its floor and once
// above its ceiling.

#include <cmath>

#include "api/device_object.hpp"
#include "tests/harness/fields.hpp"
#include "tests/harness/rig.hpp"
#include "transmit/sig/profile.hpp"
#include "transmit/vna/profile.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

template <typename P, typename Clamp>
void ExpectBounds(const P& defaults, Clamp clamp, const std::vector<Bound<P>>& bounds) {
    for (const Bound<P>& bound : bounds) {
        for (const auto& [given, expected] :
             {std::pair(bound.below, bound.floor), {bound.above, bound.ceiling}}) {
            if (std::isnan(given)) continue;
            P profile = defaults;
            bound.set(profile, given);
            EXPECT_DOUBLE_EQ(bound.get(clamp(profile)), expected) << bound.name << " = " << given;
        }
    }
}

using S = SIG_Profile;

struct SourceFamily {
    std::uint16_t model;
    double lowest_hz, highest_hz;  // nothing for the lowest: the receiver's start
    double lowest_dbm, highest_dbm;
    double narrowest_bits, widest_bits;
};

TEST(TransmitClampBounds, SignalSourceOfEachFamily) {
    const SourceFamily families[] = {
        {kAnalyserModel, 1000, 6e9, -127, 30, 1, 1024},
        {kZeroIfModel, NAN, 6.37e9, -100, 23, 1, 1024},
        {kWidebandModel, 1000, 9e9, -127, 30, 8, 32768},
    };
    for (const SourceFamily& family : families) {
        SCOPED_TRACE(family.model);
        OpenRig rig(Link::kEthernet, family.model);
        const DeviceCore& core = (**rig.Handle()).core;
        const double receiver_start_hz = rig.Instrument().Response().Bands().front().start_hz;
        const double lowest_hz = std::isnan(family.lowest_hz) ? receiver_start_hz : family.lowest_hz;
        SIG_Profile defaults;
        ASSERT_EQ(SIG_ProfileDeInit(rig.Handle(), &defaults), RC_Ok);
        defaults.SelectorH = defaults.SelectorJ = defaults.SelectorK = 0;

        std::vector<Bound<S>> bounds{
            VEXO_BOUND(S, CWFreq, lowest_hz - 1, lowest_hz, family.highest_hz + 1, family.highest_hz),
            VEXO_BOUND(S, SweepStartFreq, lowest_hz - 1, lowest_hz, family.highest_hz + 1, family.highest_hz),
            VEXO_BOUND(S, SweepStopFreq, lowest_hz - 1, lowest_hz, family.highest_hz + 1, family.highest_hz),
            VEXO_BOUND(S, OutputLevel, -200, family.lowest_dbm, 50, family.highest_dbm),
            VEXO_BOUND(S, LevelSweepStart, -200, family.lowest_dbm, 50, family.highest_dbm),
            VEXO_BOUND(S, LevelSweepStop, -200, family.lowest_dbm, 50, family.highest_dbm),
            VEXO_BOUND(S, DwellTime, -1, 0, 4e6, 3.6e6),
            VEXO_BOUND(S, SampleWidth, 0.5, family.narrowest_bits, 1e5, family.widest_bits),
            VEXO_BOUND(S, Mode, -1, 0, 9, 8),
            VEXO_BOUND(S, SubMode, -1, 0, 3, 2),
            VEXO_BOUND(S, LevelCapSelector, -1, 0, 6, 5),
            VEXO_BOUND(S, SelectorH, -1, 0, 5, 4),
            VEXO_BOUND(S, SelectorJ, -1, 0, 4, 3),
            VEXO_BOUND(S, SelectorK, -1, 0, 4, 3),
            VEXO_BOUND(S, SelectorL, -1, 0, 2, 1),
            VEXO_BOUND(S, SelectorM, -1, 0, 2, 1),
        };
        // Only the family that shares the receiver's synthesiser limits the step of a frequency sweep.
        if (family.model == kZeroIfModel) {
            bounds.push_back(VEXO_BOUND(S, SweepStepFreq, 0.5, 1, 1e10, 6.37e9 - receiver_start_hz));
        }
        ExpectBounds(
            defaults,
            [&](const S& profile) {
                return SIG_ClampProfile(profile, SigLimitsOf(core.traits, receiver_start_hz));
            },
            bounds);
    }
}

using V = VNA_Profile;

TEST(TransmitClampBounds, NetworkAnalyser) {
    OpenRig rig(Link::kEthernet, kAnalyserModel);
    VNA_Profile defaults;
    ASSERT_EQ(VNA_ProfileDeInit(rig.Handle(), &defaults), RC_Ok);
    // The second and third levels are held at 30 dBm from both sides.
    ExpectBounds(defaults, VNA_ClampProfile,
                 {VEXO_BOUND(V, CWFreq, 999, 1000, 7e9, 6e9), VEXO_BOUND(V, StartFreq, 999, 1000, 7e9, 6e9),
                  VEXO_BOUND(V, StopFreq, 999, 1000, 7e9, 6e9), VEXO_BOUND(V, StepFreq, 999, 1000, 7e9, 6e9),
                  VEXO_BOUND(V, SourceLevel, -200, -127, 50, 30), VEXO_BOUND(V, LevelL1, -200, -127, 50, 30),
                  VEXO_BOUND(V, LevelL2, -200, 30, 50, 30), VEXO_BOUND(V, LevelL3, -200, 30, 50, 30),
                  VEXO_BOUND(V, LevelL4, -200, -100, 50, 30), VEXO_BOUND(V, IFBandwidth, 0.5, 1, 2e7, 1e7),
                  VEXO_BOUND(V, Reserved, -1, 0, 2e5, 1e5), VEXO_BOUND(V, RefClockFreq, 1e6, 1e7, 1e9, 1e8),
                  VEXO_BOUND(V, SyncMode, -1, 0, 2, 1), VEXO_BOUND(V, MeasurementMode, -1, 0, 3, 2),
                  VEXO_BOUND(V, SelectorS1, -1, 0, 2, 1), VEXO_BOUND(V, SelectorS2, -1, 0, 5, 4),
                  VEXO_BOUND(V, SelectorS3, -1, 0, 4, 3), VEXO_BOUND(V, SelectorS4, -1, 0, 4, 3)});
}

}  // namespace
}  // namespace vexo::test
