// Each field that the streaming modes clamp, once below its floor and once above its ceiling, on a model of
// the first family at 200 MS/s. A u32 selector is unsigned: from 0x80000000 up it is above its ceiling.

#include <cmath>

#include "tests/harness/fields.hpp"
#include "tests/harness/stream_hosts.hpp"

namespace vexo::test {
namespace {

// Sets one profile field at a time beyond a limit, configures the mode and compares the applied
// profile with that limit. ExpectBounds walks the rows; SharedBounds builds the ones that hold for
// all three modes, and each test appends its own before running them. A row holds doubles, so the
// 64-bit sample counts are tried in loops of their own.
constexpr double kNone = kNoValue;

template <typename M, typename Profile>
void ExpectBounds(Rig& rig, const std::vector<Bound<Profile>>& bounds) {
    for (const Bound<Profile>& bound : bounds) {
        // Only the first pair names its type; the bare braces after it take their type from it.
        for (const auto& [given, expected] :
             {std::pair(bound.below, bound.floor), {bound.above, bound.ceiling}}) {
            // NaN marks a side with nothing to try, and then the limit beside it is not checked
            // either.
            if (std::isnan(given)) continue;
            // A new host for each value keeps the field of an earlier row out of this one.
            M mode(rig);
            bound.set(mode.profile, given);
            // A value out of range must be corrected, not refused. A failure here leaves the
            // helper, so later rows go unchecked.
            ASSERT_EQ(mode.Configure(), RC_Ok) << bound.name << " = " << given;
            EXPECT_DOUBLE_EQ(bound.get(mode.applied), expected) << bound.name << " = " << given;
        }
    }
}

// The limits that all three modes share. Trigger times are at most 2^32 - 1 ticks of 10 ns. The record's
// builder takes the first trigger option and the post-trigger time further, so their bounds do not show here.
template <typename P>
std::vector<Bound<P>> SharedBounds(Rig& rig) {
    // Taking the ends from the first and the last band relies on the bands being in order of
    // frequency.
    const auto& bands = rig.Instrument().Response().Bands();
    const double lowest = bands.front().start_hz;
    const double highest = bands.back().stop_hz;
    // About 42.95 s, so the 100 s tried in the rows, which is 1e10 ticks, lies above it.
    constexpr double kLongest = 4294967295 * 1e-8;
    // The QDC limits are float literals because 0.8F widened to double is about 0.800000012, which
    // EXPECT_DOUBLE_EQ does not accept as 0.8.
    return {
        VEXO_BOUND(P, CenterFreq, lowest - 1e6, lowest, highest + 1e6, highest),
        VEXO_BOUND(P, Decimation, kNone, 1, 8192, 4096),
        VEXO_BOUND(P, BusTimeout, 0, 1, 10001, 10000),
        VEXO_BOUND(P, TriggerMode, kNone, 0, 0x80000000, 1),
        VEXO_BOUND(P, TriggerOptionB, -1, 0, 4, 3),
        VEXO_BOUND(P, TriggerOptionD, -1, 0, 5, 4),
        VEXO_BOUND(P, AuxMode, -1, 0, 4, 3),
        VEXO_BOUND(P, PreTriggerTime, -1, 0, 100, kLongest),
        VEXO_BOUND(P, TriggerDelay, -1, 0, 100, kLongest),
        VEXO_BOUND(P, TriggerWindow, -1, 0, 100, kLongest),
        VEXO_BOUND(P, RefClockFreq, 1e6, 5e6, 1e9, 4e8),
        VEXO_BOUND(P, QDCTerm1, 0.5, 0.8F, 1.5, 1.2F),
        VEXO_BOUND(P, QDCTerm2, 0.5, 0.8F, 1.5, 1.2F),
        VEXO_BOUND(P, QDCTerm3, -0.5, -0.2F, 0.5, 0.2F),
        VEXO_BOUND(P, OffsetA, -1, 0, kNone, 127),
        VEXO_BOUND(P, OffsetB, -1, 0, kNone, 127),
    };
}

TEST(StreamClampBounds, IqStream) {
    OpenRig rig(Link::kEthernet);
    auto bounds = SharedBounds<IQS_Profile>(rig);
    bounds.push_back(VEXO_BOUND(IQS_Profile, DataFormat, kNone, 0, 3, 2));
    bounds.push_back(VEXO_BOUND(IQS_Profile, DataFormat, kNone, 0, 0xFFFFFFFF, 2));
    // Floor and ceiling are equal, so both values tried must come out as 1e8.
    bounds.push_back(VEXO_BOUND(IQS_Profile, NativeSampleRate, 5e7, 1e8, 2e8, 1e8));
    bounds.push_back(VEXO_BOUND(IQS_Profile, Spare2, kNone, 0, 1, 0));
    ExpectBounds<Iqs>(rig, bounds);

    // The expected ceiling is UINT64_MAX / 10 rounded down, which needs more than the 53 bits of
    // precision of a double.
    for (const auto& [given, expected] :
         {std::pair<std::uint64_t, std::uint64_t>(31, 32), {UINT64_MAX, 0x1999999999999999}}) {
        Iqs mode(rig);
        mode.profile.SampleCount = given;
        ASSERT_EQ(mode.Configure(), RC_Ok);
        EXPECT_EQ(mode.applied.SampleCount, expected);
    }
}

TEST(StreamClampBounds, PowerDetector) {
    OpenRig rig(Link::kEthernet);
    auto bounds = SharedBounds<DET_Profile>(rig);
    bounds.push_back(VEXO_BOUND(DET_Profile, Detector, -1, 0, 7, 6));
    bounds.push_back(VEXO_BOUND(DET_Profile, DetectionRatio, 0, 1, kNone, 65535));
    ExpectBounds<Det>(rig, bounds);

    // The ceiling differs from that of the I/Q stream: here it is UINT64_MAX / 6 rounded down.
    for (const auto& [given, expected] :
         {std::pair<std::uint64_t, std::uint64_t>(31, 32), {UINT64_MAX, 0x2AAAAAAAAAAAAAAA}}) {
        Det mode(rig);
        mode.profile.SampleCount = given;
        ASSERT_EQ(mode.Configure(), RC_Ok);
        EXPECT_EQ(mode.applied.SampleCount, expected);
    }
}

TEST(StreamClampBounds, RealTimeSpectrum) {
    OpenRig rig(Link::kEthernet);
    auto bounds = SharedBounds<RTA_Profile>(rig);
    bounds.push_back(VEXO_BOUND(RTA_Profile, RBWMode, kNone, 0, 0x80000000, 1));
    bounds.push_back(VEXO_BOUND(RTA_Profile, VBWMode, kNone, 0, 0xFFFFFFFF, 4));
    bounds.push_back(VEXO_BOUND(RTA_Profile, Window, kNone, 0, 2, 1));
    bounds.push_back(VEXO_BOUND(RTA_Profile, Window, kNone, 0, 0xFFFFFFFF, 1));
    bounds.push_back(VEXO_BOUND(RTA_Profile, FrameCountMode, -1, 0, 8, 7));
    // A row has room for one value above the ceiling, hence two rows: 7 is the first value too
    // high, and 0x80000000 would be negative in a signed comparison and end at 0 instead of 6.
    bounds.push_back(VEXO_BOUND(RTA_Profile, FrameDetector, kNone, 0, 7, 6));
    bounds.push_back(VEXO_BOUND(RTA_Profile, FrameDetector, kNone, 0, 0x80000000, 6));
    bounds.push_back(VEXO_BOUND(RTA_Profile, TraceDetectorEnable, kNone, 0, 0xFFFFFFFF, 1));
    ExpectBounds<Rta>(rig, bounds);
}

}  // namespace
}  // namespace vexo::test
