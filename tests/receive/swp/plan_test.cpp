/*
 * Tests how a sweep is laid out over hops and points, first the arithmetic on small numbers and
 * then the whole plan on random profiles. ProfileSpread draws the profiles from a seeded
 * generator, so a failing profile comes back on the next run. The plan test clamps and plans
 * thousands of them on a hand-built device core and checks that the planned points cover the
 * range. The sweep test configures a simulated instrument with such profiles and reads those that
 * are cheap enough.
 */
#include "receive/swp/plan/plan.hpp"

#include <random>

#include "receive/swp/clamp.hpp"
#include "receive/swp/plan/hop_grid.hpp"
#include "receive/swp/profile.hpp"
#include "tests/receive/swp/sweep_host.hpp"

namespace vexo::test {
namespace {

// The hops are 10 wide and lie on a grid through 50. A start on the grid stays, but a stop on it
// gains a hop: 61 to 70 becomes 60 to 80, and -3 to 50 becomes -10 to 60, seven hops.
TEST(HopGrid, WidensARangeToWholeHopsOnEitherSideOfTheOrigin) {
    struct Case {
        Range<double> range, aligned;
    };
    for (const Case& with : std::vector<Case>{{{12, 28}, {10, 30}},
                                              {{41, 77}, {40, 80}},
                                              {{60, 65}, {60, 70}},
                                              {{61, 70}, {60, 80}},
                                              {{-3, 50}, {-10, 60}}}) {
        const HopGrid grid = SWP_AlignHopGrid(with.range, 10, 50);
        EXPECT_EQ(grid.range_hz.min, with.aligned.min);
        EXPECT_EQ(grid.range_hz.max, with.aligned.max);
        EXPECT_EQ(grid.hops, (with.aligned.max - with.aligned.min) / 10);
    }
}

// Wanting 265, the sample detector may keep 264 cells with edges of 7, but the maximum goes to 200
// even cells of 4. The minimum accepts 266, whose edges are only 4 wide. Pair detectors give two
// points a cell, so 400 points of 4 bins are 200 cells. Bypass ignores the wanted number, and
// wanting none still gives one point.
TEST(HopGrid, SplitsBinsSoThatTheEdgeCellsStayNarrow) {
    struct Case {
        std::uint32_t detector, wanted, points, bins_per_point;
    };
    // Of 800 bins, 264 cells of 3 leave edge cells of 7, and 266 leave edge cells of 4. 54 cells of 14 leave
    // edge cells of 36, more than 2.5 times as wide, and 52 of 15 leave them 25.
    for (const Case& with : std::vector<Case>{{SweepDetector_Sample, 401, 400, 2},
                                              {SweepDetector_Sample, 265, 264, 3},
                                              {SweepDetector_Sample, 54, 52, 15},
                                              {SweepDetector_Maximum, 265, 200, 4},
                                              {SweepDetector_Minimum, 267, 266, 3},
                                              {SweepDetector_Rms, 0, 1, 800},
                                              {SweepDetector_Rms, 900, 800, 1},
                                              {SweepDetector_Bypass, 10, 800, 1},
                                              {SweepDetector_PeakSamplePair, 403, 400, 4},
                                              {SweepDetector_MinMaxPair, 3, 2, 800},
                                              {SweepDetector_MinMaxPair, 800, 800, 2}}) {
        const PointSplit split = SWP_SplitHopPoints(with.detector, with.wanted, 800);
        EXPECT_EQ(split.hop_points, with.points) << with.detector << ", " << with.wanted;
        EXPECT_EQ(split.bins_per_point, with.bins_per_point) << with.detector << ", " << with.wanted;
    }
}

TEST(HopGrid, CountsARunInForEachBandThatIsMeasured) {
    const RxFreqStrategy strategy{
        .band_count = 3,
        .bands = {{{.selection_bound_hz = 100}, {.selection_bound_hz = 200}, {.selection_bound_hz = 300}}}};
    EXPECT_EQ(SWP_CountHopAcquisitions(strategy, {10, 90}, 10, BandwidthDivider_Halves), 9);
    // The range has 20 hops and crosses two bounds. The count is 21 plus one for each crossing
    // with halves, or three for each with quarters.
    EXPECT_EQ(SWP_CountHopAcquisitions(strategy, {50, 250}, 10, BandwidthDivider_Halves), 21 + 2);
    EXPECT_EQ(SWP_CountHopAcquisitions(strategy, {50, 250}, 10, BandwidthDivider_Quarters), 21 + 6);
    // Both bounds are crossed here too, but with only two hops beyond either. The 14 hops then
    // cost just one acquisition more.
    EXPECT_EQ(SWP_CountHopAcquisitions(strategy, {80, 220}, 10, BandwidthDivider_Quarters), 15);
}

// Draws from the raw generator with a modulus and not through the library's distributions, whose
// results may differ between implementations. Each draw moves the generator on, so adding,
// removing or reordering one changes all later profiles.
class ProfileSpread {
public:
    explicit ProfileSpread(unsigned seed) : random_(seed) {}

    // Overwrites part of the given profile and leaves the other fields as they came. The values
    // may be out of range or contradict each other, which gives the clamping something to do.
    SWP_Profile Next(SWP_Profile profile) {
        profile.FreqEntryMode = Below(2);
        // The same value serves as centre and as start, so the profile describes a usable range in
        // either entry mode.
        profile.CenterFreq = profile.StartFreq = LogUniform(1e3, 12e9);
        profile.Span = LogUniform(10, 20e9);
        profile.StopFreq = profile.StartFreq + profile.Span;
        // One time in three the RBW is drawn on its own. Otherwise it follows the span, between
        // the whole of it and a 3000th, as independent draws would often be far too fine or too
        // coarse.
        profile.RBW = Below(3) == 0 ? LogUniform(0.05, 20e6) : profile.Span / LogUniform(1, 3000);
        profile.VBW = profile.RBW * LogUniform(0.05, 20);
        profile.SweepTime = LogUniform(0.05, 20);
        // Runs from 30 down to -109. The literal is a double, so subtracting the unsigned draw
        // cannot wrap round.
        profile.RefLevel = 30.0 - Below(140);
        // Starting at 0.9 lets the number of points come out as zero now and then.
        profile.TracePoints = Truncate<std::uint32_t>(LogUniform(0.9, 120e3));
        profile.IFGainRow = static_cast<std::uint8_t>(Below(4));
        for (const auto& [field, values] : kSelectors) profile.*field = Below(values);
        return profile;
    }

private:
    // Each field with the number of values to draw from, starting at 0. The order of the entries
    // is part of the sequence of draws.
    static constexpr std::pair<std::uint32_t SWP_Profile::*, std::uint32_t> kSelectors[]{
        {&SWP_Profile::Window, 2},
        {&SWP_Profile::RBWMode, 4},
        {&SWP_Profile::VBWMode, 6},
        {&SWP_Profile::SweepTimeMode, 9},
        {&SWP_Profile::FrameDetector, 8},
        {&SWP_Profile::IndexReport, 2},
        {&SWP_Profile::SweepDetector, 7},
        {&SWP_Profile::PointsPolicy, 3},
        {&SWP_Profile::SpanTrim, 2},
        {&SWP_Profile::FFTStrategy, 7},
        {&SWP_Profile::TraceMode, 4},
        {&SWP_Profile::BandwidthDivider, 3},
        {&SWP_Profile::SweepDetectorEnable, 4}};

    std::uint32_t Below(std::uint32_t end) { return static_cast<std::uint32_t>(random_() % end); }
    // Spreads values evenly over the decades, from low to just under high. Halfway between 0.05
    // and 20 gives 1. The lower limit must be above zero.
    double LogUniform(double low, double high) { return low * std::pow(high / low, Below(1 << 20) / 0x1p20); }

    std::mt19937 random_;
};

// A failed assertion leaves only this function, so the caller has to wrap it in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void ExpectCoverage(const SWP_Profile& applied, const SWP_TraceInfo& info) {
    ASSERT_GT(info.TotalPoints, 0U);
    // The last hop may be partly used: 81 points at 40 a hop take 3 hops.
    ASSERT_EQ(info.HopCount, DivideRoundingUp(info.TotalPoints, info.HopPoints));
    ASSERT_LE(info.StartFreq, applied.StartFreq + 0.5);
    // A point stands for the step above it. A fine step's points are cut to whole steps.
    const double slack_hz = applied.PointsPolicy == PointsPolicy_FineStep ? info.FreqStep : 0.5;
    ASSERT_GE(info.StartFreq + info.TotalPoints * info.FreqStep + slack_hz, applied.StopFreq);
}

constexpr std::array<std::uint16_t, 6> kModels{10, 23, 33, 56, 58, 92};

// Builds just enough of a device for clamping and planning, without a rig. The limits are worked
// out last because they are derived from the traits and the calibration.
DeviceCore Instrument(std::uint16_t model) {
    DeviceCore core;
    core.traits = TraitsOf({.Model = model, .MCUFirmwareVersion = 0x3740, .FPGAFirmwareVersion = 0x3740});
    core.calibration.freq_strategy = {.band_count = 1,
                                      .bands = {{{9'000, 20'000'000'000, 20'000'000'000}}},
                                      .half_adc_rate_hz = model < 50 ? 62'500'000 : 125'000'000};
    RxGainStrategy& gains = core.calibration.gain_strategy;
    gains = {.state_count = 1, .compensation_rows = 4, .compensation_columns = {8}};
    gains.step_count[0][0] = 15;
    gains.step_db[0][0] = 3;
    core.limits = Device_InitProfileLimits(core.traits, core.calibration);
    return core;
}

TEST(PlanSpread, EveryProfileGetsAPlanThatCoversItsRangeOrNone) {
    constexpr int kProfiles = 3000;
    for (const std::uint16_t model : kModels) {
        const DeviceCore core = Instrument(model);
        ProfileSpread spread(model);
        int planned = 0;
        for (int number = 0; number < kProfiles; ++number) {
            SCOPED_TRACE(testing::Message() << "model " << model << ", profile " << number);
            // Coverage is judged against the clamped profile, since the drawn one may reach
            // outside what the device can measure.
            const SWP_Profile clamped = SWP_ClampProfile(core, spread.Next(SWP_ProfileDeInit(core)));
            const std::optional<SweepPlan> plan = SWP_PlanSweep(core, clamped);
            if (!plan) continue;
            ++planned;
            ASSERT_NO_FATAL_FAILURE(ExpectCoverage(clamped, plan->info));
        }
        // Refused profiles are skipped above, so a planner that refused nearly all of them would
        // otherwise pass. More than 2550 of the 3000 must get a plan.
        EXPECT_GT(planned, kProfiles * 0.85);
    }
}

// Roughly how many samples or bins the simulator and the library go through for a sweep.
double Work(const SWP_Profile& applied, const SWP_TraceInfo& info) {
    const double bins = static_cast<double>(info.HopPoints) * info.BinsPerPoint;
    const auto samples = static_cast<double>(info.FrameSamples);
    // A divider of 0, 1 or 2 takes 1, 2 or 4 acquisitions for each hop, and one more hop is added
    // for the run-in.
    const double acquisitions = (info.HopCount + 1.0) * (1 << applied.BandwidthDivider);
    if (applied.PointsPolicy == PointsPolicy_FineStep) return acquisitions * samples * (1 + bins / 10);
    return acquisitions * info.FrameCount * (samples + bins + 500);
}

using SweepSpread = testing::TestWithParam<std::uint16_t>;

TEST_P(SweepSpread, AFullSweepWritesExactlyItsPoints) {
    SweepHost host(Link::kEthernet, GetParam());
    host.rig.Log().SetRecording(false);
    const SWP_Profile defaults = host.profile;
    ProfileSpread spread(GetParam());
    // Only profiles that were really swept count towards the 40, while number goes on for each
    // draw and identifies the failing one.
    for (int number = 0, swept = 0; swept < 40; ++number) {
        SCOPED_TRACE(testing::Message() << "profile " << number);
        host.profile = spread.Next(defaults);
        // Long frames take long even to configure.
        host.profile.RBW = std::max(host.profile.RBW, host.profile.Span / 3000);
        const std::int32_t status = host.Configure();
        // A refusal is a valid answer to a random profile. Any other error fails the test.
        if (status == RC_InvalidConfiguration) continue;
        ASSERT_EQ(status, RC_Ok);
        if (Work(host.applied, host.info) > 200e3) continue;

        ++swept;
        const Trace trace = host.ReadSweep();
        ASSERT_EQ(trace.status, RC_Ok);
        // A NaN fails this comparison too, so it catches undefined levels as well as those of zero
        // or more.
        ASSERT_TRUE(std::ranges::all_of(trace.levels, [](float level) { return level < 0; }));
        ASSERT_TRUE(std::ranges::all_of(trace.frequencies, [](double hz) { return std::isfinite(hz); }));
        ASSERT_LT(trace.aux.PeakIndex, host.info.TotalPoints);
    }
}

INSTANTIATE_TEST_SUITE_P(, SweepSpread, testing::ValuesIn(kModels), testing::PrintToStringParamName());

}  // namespace
}  // namespace vexo::test
