/*
 * Checks the trace analyses and the audio analysis through their C functions, on small made-up
 * inputs whose results can be worked out by hand. TestTrace holds points 1 kHz apart, so an index
 * is also a frequency in kHz, and passes them ahead of an analysis's own arguments. Most tests
 * compare a whole result structure field by field, in the order of its declaration. A failing or
 * partial status is often checked together with what the result holds then, since some analyses
 * still fill in what they could measure.
 */
#include "vexo/analysis.h"

#include <map>

#include "dsp/noise.hpp"
#include "tests/harness/signals.hpp"

namespace vexo::test {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::FloatNear;

// Points 1 kHz apart from 0 Hz, on a floor but for some.
struct TestTrace {
    TestTrace(std::uint32_t points, float floor_dbm, const std::map<std::size_t, float>& others = {})
        : count(points), levels(points, floor_dbm) {
        for (std::uint32_t i = 0; i < points; ++i) frequencies.push_back(i * 1e3);
        // An index beyond the trace throws, so a mistyped test point cannot go unnoticed.
        for (const auto& [index, level] : others) levels.at(index) = level;
    }

    // Calls an analysis with the trace ahead of its other arguments.
    std::int32_t Run(auto analysis, auto... arguments) const {
        // The analyses take frequencies, levels and count in this order. The pointers stay valid
        // only as long as the trace does.
        return analysis(frequencies.data(), levels.data(), count, arguments...);
    }

    std::uint32_t count;
    std::vector<double> frequencies;
    std::vector<float> levels;
};

TEST(Intercept, KeepsTheBracketingPointsAndStopsAtTheEnds) {
    // Limits between points widen to the points around them: 10.5 to 19.5 kHz gives 10 to 20,
    // eleven points. A reversed or NaN range gives none.
    const struct {
        double start, stop;
        std::uint32_t first, count;
    } cases[] = {{10e3, 20e3, 10, 11}, {10.5e3, 19.5e3, 10, 11}, {-5e3, 2e3, 0, 3},
                 {27e3, 99e3, 27, 3},  {20e3, 10e3, 0, 0},       {kNaN, 10e3, 0, 0}};
    for (const auto& [start, stop, first, expected_count] : cases) {
        // The marked level at the expected first point shows that the levels were moved together
        // with the frequencies.
        TestTrace trace(30, -90, {{first, -10}});
        // Names the members themselves, in the order declared, so the call below works in place:
        // input and output are the same arrays, and the count is overwritten.
        auto& [count, frequencies, levels] = trace;
        ::DSP_InterceptSpectrum(start, stop, frequencies.data(), levels.data(), count, frequencies.data(),
                                levels.data(), &count);
        EXPECT_EQ(count, expected_count) << start;
        EXPECT_EQ(frequencies[0], first * 1e3);
        EXPECT_EQ(levels[0], -10);
    }
}

TEST(IM3, FindsTheProductsNearWhereTheTonesPutThem) {
    DSP_IM3Result result{};
    // Tones at 100 and 110 kHz put the products at 90 and 120. The search allows for some
    // distance, so it finds 88, and prefers 127 to the weaker 123, but 133 is too far away
    // although it is stronger.
    const TestTrace trace(200, -100, {{88, -72}, {100, -10}, {110, -12}, {123, -75}, {127, -70}, {133, -60}});
    ASSERT_EQ(trace.Run(::DSP_TraceAnalysis_IM3, &result), RC_Ok);
    // The products stand at -72 + 12 = -60 and -70 + 12 = -58 against the weaker tone. The
    // intercept is -10 + 60 / 2 = 20.
    EXPECT_THAT(result, FieldsAre(100e3, 110e3, 88e3, 127e3, -10, -12, 2, -60, -58, 20));
}

TEST(IM3, StaysInsideTheTrace) {
    DSP_IM3Result result{};
    // Tones at 8 and 20 kHz would have products at -4 and 32, both off a trace that runs from 0 to
    // 29. The search is cut at the ends and still finds what is there.
    ASSERT_EQ(
        TestTrace(30, -100, {{2, -70}, {8, -10}, {20, -10}, {26, -80}}).Run(::DSP_TraceAnalysis_IM3, &result),
        RC_Ok);
    EXPECT_EQ(result.LowerProductFreq, 2e3);
    EXPECT_EQ(result.UpperProductFreq, 26e3);

    // From -10 down to -79 is only 69 dB. The status is still RC_Ok, and the frequencies left by
    // the call above must be cleared to zero.
    ASSERT_EQ(TestTrace(30, -79, {{8, -10}, {20, -10}}).Run(::DSP_TraceAnalysis_IM3, &result), RC_Ok);
    EXPECT_EQ(result.Tone1Freq + result.Tone2Freq, 0) << "the trace never falls by 70 dB";
    EXPECT_EQ(TestTrace(30, -100, {{20, -10}}).Run(::DSP_TraceAnalysis_IM3, &result), RC_Failed);
    EXPECT_EQ(TestTrace(1, -100).Run(::DSP_TraceAnalysis_IM3, &result), RC_Failed);
}

TEST(IM2, SearchesFromTheSumOfTheTwoHighestPeaks) {
    DSP_IM2Result result{};
    // The sum is 300 kHz. The stronger point at 299 lies just below it and is passed over for 305.
    const TestTrace trace(400, -100, {{100, -12}, {200, -10}, {299, -50}, {305, -60}});
    ASSERT_EQ(trace.Run(::DSP_TraceAnalysis_IM2, &result), RC_Ok);
    EXPECT_THAT(result, FieldsAre(100e3, 200e3, 305e3, -12, -10, -2, 50, 36));

    // The sum, 30 kHz, is one step beyond the last point. With a single peak, below, there is no
    // sum to look for.
    EXPECT_EQ(TestTrace(30, -100, {{10, 0}, {20, 0}}).Run(::DSP_TraceAnalysis_IM2, &result),
              RC_TraceEdgeMissing);
    EXPECT_EQ(TestTrace(30, -100, {{10, 0}}).Run(::DSP_TraceAnalysis_IM2, &result), RC_Failed);
}

TEST(PhaseNoise, ReadsEachOffsetThatIsOnTheTrace) {
    const TestTrace trace(50, -100, {{11, -71}, {20, -10}, {30, -80}, {31, -81}});
    double carrier_hz = 0;
    std::vector<float> dbc;
    const auto measure = [&](std::vector<double> offsets, std::uint32_t points = 50) {
        // Filled with a value that no measurement here gives, so a zero was written by the call.
        dbc.assign(offsets.size(), 1);
        return ::DSP_TraceAnalysis_PhaseNoise(trace.frequencies.data(), trace.levels.data(), offsets.data(),
                                              points, static_cast<std::uint32_t>(offsets.size()), &carrier_hz,
                                              dbc.data());
    };
    // With no offsets asked for, the carrier is still found and reported.
    EXPECT_EQ(measure({}), RC_Ok);
    EXPECT_EQ(carrier_hz, 20e3);
    EXPECT_EQ(measure({10.5e3, 10e3, -10.5e3, 28.5e3}), RC_Ok);
    EXPECT_THAT(dbc, ElementsAre(-70, -71, -61, -90));
    // The carrier is at 20 kHz, so 29 kHz leads to the last point, 49, which already counts as
    // missing, and -21 kHz leads to before the start. These and the NaN read 0, while the good
    // offset after them is still measured.
    EXPECT_EQ(measure({29e3, -21e3, kNaN, 10.5e3}), RC_TraceEdgeMissing);
    EXPECT_THAT(dbc, ElementsAre(0, 0, 0, -70));
    EXPECT_EQ(measure({0}, 2), RC_Failed);
}

TEST(XdBBandwidth, InterpolatesTheEdgesAndSaysWhichAreMissing) {
    DSP_XdBResult result{};
    const TestTrace trace(9, -20, {{3, -14}, {4, -10}, {5, -12}});
    ASSERT_EQ(trace.Run(::DSP_TraceAnalysis_XdBBW, 3.0F, &result), RC_Ok);
    // The level sought is -10 - 3 = -13. On the left it lies a quarter of the way from -14 to -10,
    // at 3.25 kHz; on the right an eighth of the way from -12 to -20, at 5.125 kHz.
    EXPECT_THAT(result, FieldsAre(1875, 4187.5, 3250, 5125, -13, -13, 4, 4e3, -10));

    // An empty bin of a computed spectrum reads minus infinity, on either side of the peak.
    const TestTrace empty_bins(5, -INFINITY, {{2, -10}, {3, -11}});
    ASSERT_EQ(empty_bins.Run(::DSP_TraceAnalysis_XdBBW, 3.0F, &result), RC_Ok);
    // Interpolating towards minus infinity has no usable slope, so the edge falls on the last
    // finite point, with no NaN in the result.
    EXPECT_THAT(result, FieldsAre(1e3, 2500, 2e3, 3e3, -13, -13, 2, 2e3, -10));

    // The left side never falls to -13, so the first point stands in as the edge with its own
    // level, and the status is -1. The right edge is met exactly at point 3.
    EXPECT_EQ(TestTrace(4, -11, {{2, -10}, {3, -13}}).Run(::DSP_TraceAnalysis_XdBBW, 3.0F, &result), -1);
    EXPECT_THAT(result, FieldsAre(3e3, 1500, 0, 3e3, -11, -13, 2, 2e3, -10));
    EXPECT_EQ(TestTrace(4, -11, {{0, -16}, {1, -10}}).Run(::DSP_TraceAnalysis_XdBBW, 3.0F, &result), -2);
    EXPECT_THAT(result, FieldsAre(2500, 1750, 500, 3e3, -13, -11, 1, 1e3, -10));
    // Both edges are missing here: -1 for the left and -2 for the right add up to -3.
    EXPECT_EQ(TestTrace(1, -11).Run(::DSP_TraceAnalysis_XdBBW, 3.0F, &result), -3);
}

TEST(OccupiedBandwidth, LeavesEqualSharesOnBothSides) {
    DSP_OBWResult result{};
    ASSERT_EQ(TestTrace(1001, 0).Run(::DSP_TraceAnalysis_OBW, 0.99F, &result), RC_Ok);
    // Half a percent of 1001 equal points is 5.005 points on each side. Five whole points end at 4
    // kHz, and the remaining 0.005 moves the edge to 4005 Hz.
    EXPECT_NEAR(result.LeftFreq, 4005, 0.1);
    EXPECT_NEAR(result.RightFreq, 1e6 - 4005, 0.1);
    EXPECT_NEAR(result.CenterFreq, 500e3, 0.1);
    // The power read at the edge is that remaining 0.005 of a 1 mW point.
    EXPECT_NEAR(result.LeftPower, 10 * std::log10(0.005), 0.01);
    EXPECT_NEAR(result.RightFraction, 0.005, 1e-8);

    ASSERT_EQ(TestTrace(8, 0).Run(::DSP_TraceAnalysis_OBW, 0.5F, &result), RC_Ok);
    // Two points lie outside on each side, a quarter of the power. Among equal levels the first
    // point is the peak, hence the zeros at the end.
    EXPECT_THAT(result, FieldsAre(5e3, 3500, 1e3, 6e3, 0, 0, 0.25, 0.25, 0, 0, 0));
}

TEST(OccupiedBandwidth, FallsBackOnTheEndsOfTheTrace) {
    DSP_OBWResult result{};
    // One and a half points lie outside each edge, which is enough to move only the right one.
    ASSERT_EQ(TestTrace(8, 0).Run(::DSP_TraceAnalysis_OBW, 0.625F, &result), RC_Ok);
    // The left edge stays on point 0 and reports that point's share, 1 / 8. The right one reports
    // 1.5 / 8 and reads half a point's power, -3.01 dB.
    EXPECT_THAT(result, FieldsAre(6500, 3250, 0, 6500, 0, FloatNear(-3.01F, 0.01F), 0.125, 0.1875, 0, 0, 0));

    // A share of 1 leaves nothing outside, so both edges are the ends of the trace and both outer
    // fractions are 0.
    ASSERT_EQ(TestTrace(4, -5, {{1, 0}}).Run(::DSP_TraceAnalysis_OBW, 1.0F, &result), RC_Ok);
    EXPECT_THAT(result, FieldsAre(3e3, 2e3, 0, 3e3, -5, -5, 0, 0, 1, 1e3, 0));
    EXPECT_EQ(TestTrace(4, -INFINITY).Run(::DSP_TraceAnalysis_OBW, 0.9F, &result), RC_Failed);
}

// The levels of quiet points, 20 log10(FLT_MIN), are powers too small for a float. An edge at one of them
// reads at that floor again, beside the edge that the tone gives.
TEST(OccupiedBandwidth, ReadsAnEdgeOfNoPowerAtTheFloor) {
    // About -759 dB. The power is near 1e-76, far below even the smallest subnormal float, so it
    // becomes zero when stored in one.
    const auto floor_db = static_cast<float>(20 * std::log10(double{std::numeric_limits<float>::min()}));
    DSP_OBWResult result{};
    ASSERT_EQ(TestTrace(3, floor_db, {{1, -10}}).Run(::DSP_TraceAnalysis_OBW, 0.99F, &result), RC_Ok);
    EXPECT_EQ(result.LeftFreq, 0);
    EXPECT_NEAR(result.LeftPower, floor_db, 1e-3);
    EXPECT_EQ(result.LeftFraction, 0);
    // Half of what lies outside falls beyond the right edge: 0.5 % of the tone's 0.1 mW.
    EXPECT_NEAR(result.RightPower, 10 * std::log10(0.005 * 0.1), 1e-3);
    // Without the tone the whole trace has no power to share out, as with minus infinity above.
    EXPECT_EQ(TestTrace(3, floor_db).Run(::DSP_TraceAnalysis_OBW, 0.99F, &result), RC_Failed);
}

TEST(ChannelPower, SumsThePointsAndTheEdgesBetweenThem) {
    // Point 30 holds ten times the power of the others.
    const TestTrace trace(41, -50, {{30, -40}});
    // The edges count as points, interpolated in power. From 28.5 to 31.5 kHz that is 1 + 1 + 10 +
    // 1 + 1 = 14. From 29.25 to 29.75 there is no point inside, and the edges give 3.25 + 7.75 =
    // 11. The last channel runs off the trace, so only 2 kHz of its 4 are covered.
    const struct {
        double center, bandwidth;
        std::int32_t status;
        double points_of_power, covered_hz;
        float peak_position;
    } cases[] = {
        {10e3, 10e3, RC_Ok, 11, 10e3, 5},      {30e3, 3e3, RC_Ok, 14, 3e3, 30},
        {29.5e3, 500, RC_Ok, 11, 500, 29.75F}, {10e3, 1e3, RC_Failed, 3, 1e3, 9.5F},
        {40e3, 4e3, RC_Ok, 3, 2e3, 38},
    };
    for (const auto& [center, bandwidth, status, points_of_power, covered_hz, peak_position] : cases) {
        SCOPED_TRACE(center);
        DSP_ChannelPowerResult result{};
        EXPECT_EQ(trace.Run(::DSP_TraceAnalysis_ChannelPower, center, bandwidth, 2e3, &result), status);
        // Divided by 2 because the resolution bandwidth passed is 2 kHz and the points are 1 kHz
        // apart, so each power is counted twice.
        EXPECT_NEAR(result.Power, -50 + 10 * std::log10(points_of_power / 2), 1e-4);
        // The density is spread over the part of the channel that the trace covers, not over the
        // width asked for.
        EXPECT_NEAR(result.PowerDensity, result.Power - 10 * std::log10(covered_hz), 1e-4);
        EXPECT_EQ(result.PeakPosition, peak_position);
        EXPECT_EQ(result.PeakFreq, peak_position * 1e3);
    }
}

// A channel of quiet points has no power that a float holds, and reads at their floor, beside one of -50 dBm.
TEST(ChannelPower, ReadsAChannelOfQuietPointsAtTheirFloor) {
    const auto floor_db = static_cast<float>(20 * std::log10(double{std::numeric_limits<float>::min()}));
    // The points between 5 and 15 kHz, at 1 kHz, over 1 kHz each: 11 points' power.
    const TestTrace trace(41, floor_db, {{30, -50}});
    DSP_ChannelPowerResult result{};
    ASSERT_EQ(trace.Run(::DSP_TraceAnalysis_ChannelPower, 10e3, 10e3, 1e3, &result), RC_Ok);
    // Eleven points would add 10.4 dB if their sum could be held. It cannot, so power and density
    // both read the floor itself.
    EXPECT_THAT(result, FieldsAre(FloatNear(floor_db, 1e-3F), FloatNear(floor_db, 1e-3F), 5, 5e3,
                                  FloatNear(floor_db, 1e-3F)));
    ASSERT_EQ(TestTrace(41, -50).Run(::DSP_TraceAnalysis_ChannelPower, 10e3, 10e3, 1e3, &result), RC_Ok);
    EXPECT_NEAR(result.Power, -50 + 10 * std::log10(11.0), 1e-3);
}

TEST(ChannelPower, RefusesWhatHasNoResult) {
    const TestTrace trace(41, -50);
    DSP_ChannelPowerResult result{};
    // The channel around 42 kHz begins exactly at the last point, 40 kHz, and touching the trace
    // there is not enough.
    for (const double center : {-10e3, 42e3, 50e3, double{kNaN}}) {
        EXPECT_EQ(trace.Run(::DSP_TraceAnalysis_ChannelPower, center, 4e3, 1e3, &result),
                  RC_TraceEdgeMissing);
    }
    EXPECT_EQ(trace.Run(::DSP_TraceAnalysis_ChannelPower, 10e3, 0.0, 1e3, &result), RC_Failed);
    EXPECT_EQ(trace.Run(::DSP_TraceAnalysis_ChannelPower, 10e3, 4e3, 0.0, &result), RC_Failed);
    EXPECT_THAT(result, FieldsAre(0, 0, 0, 0, 0));
}

TEST(AdjacentChannels, CompareWithTheMainOneAsFarAsTheTraceGoes) {
    const TestTrace trace(100, -200, {{11, -40}, {29, -10}, {50, -30}, {70, -50}});
    DSP_ACPRConfig config{.RBW = 1e3, .CenterFreq = 30e3, .Bandwidth = 10e3, .Spacing = 20e3};
    // AdjacentPairs is not named above and so is 0. No pair is written, and the result may be
    // null.
    EXPECT_EQ(trace.Run(::DSP_TraceAnalysis_ACPR, &config, nullptr), RC_Ok);

    // A tolerance relative to the value, since the fields range from 1e-3 to tens of thousands.
    const auto near = [](float value) { return FloatNear(value, std::abs(value) * 1e-5F); };
    DSP_ACPRResult pairs[2] = {};
    config.AdjacentPairs = 1;
    EXPECT_EQ(trace.Run(::DSP_TraceAnalysis_ACPR, &config, pairs), RC_Ok);
    // The main channel, 25 to 35 kHz, holds the -10 point. Its neighbours are 20 kHz away and hold
    // -40 and -30, which gives ratios of -30 and -20 dB, or 1e-3 and 1e-2. The floor at -200 adds
    // nothing that shows.
    EXPECT_THAT(pairs[0], FieldsAre(near(-10), 29, 29e3, -10,
                                    FieldsAre(10e3, 10e3, near(-40), near(1e-3F), near(-30), 11, 11e3, -40),
                                    FieldsAre(50e3, 10e3, near(-30), near(1e-2F), near(-20), 50, 50e3, -30)));

    config.AdjacentPairs = 2;
    EXPECT_EQ(trace.Run(::DSP_TraceAnalysis_ACPR, &config, pairs), RC_TraceEdgeMissing);
    // The second lower channel is centred on 30 - 2 * 20 = -10 kHz, off the trace. It keeps its
    // centre and width with zeros for the rest, and its upper partner is still measured.
    EXPECT_THAT(pairs[1].Lower, FieldsAre(-10e3, 10e3, 0, 0, 0, 0, 0, 0));
    EXPECT_THAT(pairs[1].Upper.RatioDb, near(-40));
}

constexpr double kAudioRateHz = 48000;

std::vector<double> Sine(std::size_t count, double periods, double phase) {
    std::vector<double> samples(count);
    for (std::size_t k = 0; k < count; ++k) {
        samples[k] = std::sin(kTwoPi * periods * static_cast<double>(k) / static_cast<double>(count) + phase);
    }
    return samples;
}

DSP_AudioResult Analyse(const std::vector<double>& samples) {
    // Starts from ones, so that the zeros expected of a block without a tone must come from the
    // call.
    DSP_AudioResult result{1, 1, 1, 1};
    ::DSP_AudioAnalysis(samples.data(), samples.size(), kAudioRateHz, &result);
    return result;
}

TEST(Audio, APureToneLeavesNothingWhetherOnABinOrBetweenTwo) {
    for (const std::size_t count : {1024, 1001}) {
        // Whole numbers of periods fall on a bin of the spectrum. The others fall between two,
        // where a tone spreads over many bins, and that spread must not be taken for a residual.
        for (const double periods : {7.0, 20.25, 100.0, 100.5, 257.0, 480.7}) {
            for (const double phase : {0.0, 0.4, 1.0, 2.0, 3.0, 4.5}) {
                SCOPED_TRACE(testing::Message()
                             << count << " samples, " << periods << " periods, phase " << phase);
                const DSP_AudioResult result = Analyse(Sine(count, periods, phase));
                EXPECT_NEAR(result.Amplitude, 1, 1.5e-3);
                EXPECT_NEAR(result.Frequency, periods * kAudioRateHz / static_cast<double>(count), 0.01);
                EXPECT_LT(result.ResidualRatio, 1.5e-3);
            }
        }
    }
}

TEST(Audio, MeasuresNoiseAndIgnoresAnOffset) {
    std::vector<double> samples = Sine(4096, 85.3, 1);
    std::vector<float> noise(samples.size());
    GaussianNoise().Fill(1, noise);
    for (std::size_t k = 0; k < samples.size(); ++k) samples[k] += 5 + 0.01 * noise[k];
    const DSP_AudioResult result = Analyse(samples);
    // Noise of 0.01 against the tone's effective value of 0.7071 is 0.01414, or 37 dB. The offset
    // of 5, far above both, must not count as signal or residual.
    EXPECT_NEAR(result.ResidualRatio, 0.01414, 0.0005);
    EXPECT_NEAR(result.SINAD, 37, 0.3);
}

TEST(Audio, BlocksWithoutAToneGiveZerosAndTheShortestStayInBounds) {
    // Seven samples are too few, a constant has no tone, and NaN must not reach the result.
    for (const auto& samples : {Sine(7, 2, 0), std::vector(64, 0.3), std::vector<double>(64, kNaN)}) {
        EXPECT_THAT(Analyse(samples), FieldsAre(0, 0, 0, 0));
    }
    // Eight samples are the shortest block tried with a tone, up to just below half the sample
    // rate, which is 4 periods. Only a finite ratio is asked for, not an accurate one.
    for (const double periods : {1.0, 2.0, 3.0, 3.9}) {
        EXPECT_TRUE(std::isfinite(Analyse(Sine(8, periods, 1)).ResidualRatio)) << periods;
    }
}

}  // namespace
}  // namespace vexo::test
