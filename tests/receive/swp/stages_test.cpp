// The engine's stages, on numbers small enough to work out by hand.

#include <gmock/gmock.h>

#include <map>
#include <numeric>

#include "receive/swp/engine/detectors.hpp"
#include "receive/swp/engine/frame_combiner.hpp"
#include "receive/swp/engine/hop.hpp"
#include "receive/swp/engine/stitcher.hpp"

namespace vexo::test {
namespace {

using testing::ElementsAre;
using testing::FloatEq;
using Values = std::vector<float>;
using Bins = std::vector<std::uint32_t>;

struct Detection {
    Detection(std::uint32_t detector, const Magnitudes& in, std::size_t cell_width, std::size_t entries)
        : values(entries),
          bins(entries),
          status(SWP_ApplySweepDetector(detector, in, static_cast<std::uint32_t>(in.values.size()),
                                        static_cast<std::uint32_t>(cell_width), {values, bins})) {}

    Values values;
    Bins bins;
    Status status;
};

TEST(SweepDetectors, ReduceOneCell) {
    struct Case {
        std::uint32_t detector;
        Magnitudes in;
        Values values;
        Bins bins;
    };
    const std::vector<Case> cases{
        {SweepDetector_Sample, {{1, 5, 2, 3}}, {2}, {2}},
        {SweepDetector_Maximum, {{1, 5, 2, 5}}, {5}, {1}},
        {SweepDetector_Minimum, {{3, 1, 1, 3}}, {1}, {1}},
        {SweepDetector_Rms, {{1, 7, 1, 7}}, {5}, {2}},
        {SweepDetector_Bypass, {{1, 2}, {0.5, 1.5}}, {1, 0.5, 2, 1.5}, {0, 0, 1, 1}},
        {SweepDetector_PeakSamplePair, {{1, 5, 2, 3}}, {5, 2}, {1, 2}},
        {SweepDetector_PeakSamplePair, {{1, 2, 5, 3}}, {2, 5}, {1, 2}},
        {SweepDetector_PeakSamplePair, {{1, 2, 3, 5}}, {3, 5}, {2, 3}},
        {SweepDetector_MinMaxPair, {{4, 1, 9, 2}}, {1, 9}, {1, 2}},
        {SweepDetector_MinMaxPair, {{9, 4, 1, 2}}, {9, 1}, {0, 2}},
        {SweepDetector_MinMaxPair, {{1, 9, 4, 2}}, {1, 9}, {0, 1}},
        {SweepDetector_MinMaxPair, {{6, 5, 9, 7}, {4, 1, 3, 2}}, {5, 1, 9, 3}, {1, 1, 2, 2}},
        {SweepDetector_MinMaxPair, {{9, 6, 5, 7}, {1, 2, 3, 4}}, {9, 1, 7, 4}, {0, 0, 3, 3}},
    };
    for (const Case& with : cases) {
        SCOPED_TRACE(testing::Message() << with.detector << ": " << testing::PrintToString(with.in.values));
        const Detection detection(with.detector, with.in, with.in.values.size(), with.values.size());
        EXPECT_EQ(detection.status, RC_Ok);
        EXPECT_EQ(detection.values, with.values);
        EXPECT_EQ(detection.bins, with.bins);
    }
}

TEST(SweepDetectors, GiveTheRemainderToTheLastCellOfEachHalf) {
    Magnitudes ramp{Values(16)};
    std::iota(ramp.values.begin(), ramp.values.end(), 0.0F);
    EXPECT_THAT(Detection(SweepDetector_Maximum, ramp, 2, 6).bins, ElementsAre(1, 3, 7, 9, 11, 15));

    EXPECT_EQ(Detection(SweepDetector_Maximum, ramp, 4, 6).status, RC_PacketMismatch);
    EXPECT_EQ(Detection(SweepDetector_Maximum, ramp, 9, 2).status, RC_PacketMismatch);
    EXPECT_EQ(Detection(SweepDetector_MinMaxPair, ramp, 1, 16).status, RC_PacketMismatch);
    EXPECT_EQ(Detection(SweepDetector_Bypass, ramp, 1, 17).status, RC_PacketMismatch);
}

TEST(FrameCombining, AveragesGroupsAndThenDetectsAlikeOnBothHostPaths) {
    // With the second frame of each at half weight, the groups' rms values are 3, 9 and 6.
    const Values frames{1, 5, 11, 1, 2, 10};
    using enum FrameDetectorCode;
    for (const auto& [detector, expected] :
         std::map<FrameDetectorCode, float>{{kMaximum, 9}, {kMinimum, 3}, {kAverage, 6}, {kLast, 6}}) {
        const FrameCombining rule{AveragingMode::kPower, detector, 2, 3, 0.5F};
        FrameCombiner combiner;
        Magnitudes out;
        std::vector<std::complex<float>> outputs;
        for (std::uint32_t number = 0; number < frames.size(); ++number) {
            Values frame{frames[number]};
            combiner.SWP_ApplyTraceDetect(rule, number, frame, out);
            outputs.emplace_back(0.3F * frames[number], -0.4F * frames[number]);
        }
        EXPECT_THAT(out.values, ElementsAre(FloatEq(expected))) << static_cast<int>(detector);
        EXPECT_FLOAT_EQ(SWP_AccumulatePoint(rule, outputs, 2), expected) << static_cast<int>(detector);
    }
}

TEST(FrameCombining, AveragesTheFramesThatCame) {
    for (const FrameCombining& rule :
         {FrameCombining{AveragingMode::kNone, FrameDetectorCode::kAverage, 1, 4},
          FrameCombining{AveragingMode::kPower, FrameDetectorCode::kAveragingOnly, 4, 1, 0.5F}}) {
        FrameCombiner combiner;
        Magnitudes out;
        for (const std::uint32_t number : {1, 3}) {
            Values frame{7};
            combiner.SWP_ApplyTraceDetect(rule, number, frame, out);
        }
        EXPECT_THAT(out.values, ElementsAre(FloatEq(7)));
    }
}

TEST(FrameCombining, KeepsTheStrongestFrameOrBothExtremesAndStartsAfresh) {
    FrameCombiner combiner;
    Magnitudes out;
    const auto combine = [&](const FrameCombining& rule, std::vector<Values> frames) {
        combiner.Restart();
        for (std::uint32_t number = 0; number < frames.size(); ++number) {
            combiner.SWP_ApplyTraceDetect(rule, number, frames[number], out);
        }
    };
    combine({AveragingMode::kNone, FrameDetectorCode::kMaxMinPair, 1, 3}, {{2, 1}, {1, 4}, {3, 2}});
    EXPECT_THAT(out.values, ElementsAre(3, 4));
    EXPECT_THAT(out.minima, ElementsAre(1, 1));

    const FrameCombining strongest{AveragingMode::kStrongestFrame, FrameDetectorCode::kAveragingOnly, 3, 1};
    combine(strongest, {{2, 1}, {1, 4}, {3, 1}});
    EXPECT_THAT(out.values, ElementsAre(1, 4));
    combine(strongest, {{0, 0}, {0, 0}, {0, 0}});
    EXPECT_THAT(out.values, ElementsAre(0, 0));
}

TEST(Stitching, TakesTheLowestOfFourReadingsAndThenSlides) {
    Stitcher stitcher(4);
    const auto add = [&](Values values) {
        Magnitudes acquisition{std::move(values)};
        return stitcher.SWP_StitchOverlap(acquisition) ? stitcher.Lowest().values.front() : -1;
    };
    EXPECT_THAT((std::array{add({0, 0, 0, 3}), add({0, 0, 8, 9}), add({0, 7, 2, 9}), add({6, 9, 9, 9}),
                            add({5, 9, 9, 9}), add({4, 9, 9, 9})}),
                ElementsAre(-1, -1, -1, 3, 2, 4));
    stitcher.Restart();
    EXPECT_EQ(add({1, 1, 1, 1}), -1);
}

TEST(Stitching, KeepsAMinimumWithItsMaximum) {
    Stitcher stitcher(2);
    Magnitudes first{{0, 0, 5, 5}, {0, 0, 1, 3}};
    Magnitudes second{{4, 6, 9, 9}, {2, 0.5, 9, 9}};
    EXPECT_FALSE(stitcher.SWP_StitchOverlap(first));
    ASSERT_TRUE(stitcher.SWP_StitchOverlap(second));
    EXPECT_THAT(stitcher.Lowest().values, ElementsAre(4, 5, 9, 9));
    EXPECT_THAT(stitcher.Lowest().minima, ElementsAre(2, 3, 9, 9));
}

}  // namespace
}  // namespace vexo::test
