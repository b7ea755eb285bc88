/*
 * Configures the signal source of a simulated instrument through the public SIG calls, and holds
 * what comes of it: the return code, the profile written back, the bytes of the records, the order
 * of the instructions and the level that leaves the transmitter. A test takes a default profile,
 * changes a few fields and applies it; the applied values land in the same object, so the next
 * case starts from new defaults or a copy. What was sent is read from the rig's log, and failures
 * are set up through its faults.
 */
#include <cmath>
#include <filesystem>
#include <limits>
#include <tuple>

#include "tests/harness/records.hpp"
#include "tests/transmit/transmit_rig.hpp"

namespace vexo::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using U8 = std::uint8_t;
using U16 = std::uint16_t;

using SignalSourceTest = LinkTest;

SIG_Profile Defaults(Rig& rig) {
    SIG_Profile profile{};
    EXPECT_EQ(SIG_ProfileDeInit(rig.Handle(), &profile), RC_Ok);
    return profile;
}

// Leaves the applied profile in `profile`, and returns the point count.
std::uint32_t Apply(Rig& rig, SIG_Profile& profile) {
    std::uint32_t points = 0;
    EXPECT_EQ(SIG_Configuration(rig.Handle(), &profile, &profile, &points), RC_Ok);
    return points;
}

void Warm(Rig& rig, int temperature) {
    rig.Instrument().SetTemperature(static_cast<std::int16_t>(temperature));
    DeviceState state;
    ASSERT_EQ(Device_QueryDeviceState_Realtime(rig.Handle(), &state), RC_Ok);
}

TEST_P(SignalSourceTest, EveryFieldReachesItsPlaceInTheRecord) {
    TransmitRig rig(GetParam(), kWidebandModel);
    // Unnamed, so that the order of the fields is held too.
    // clang-format off
    SIG_Profile profile{1.5e9, 2e9, 3e9, 1e8,                // frequencies
                        -7.5, -30, -10, 2,                   // levels
                        2.5, 4e9, 12.9, 20e6,                // dwell, sample clock and width, reference
                        1, 8, 2, 16,                         // modes
                        0x107, 1002, 1003, 1004, 1005,       // play parameters
                        1000, 4096, 87, 0xFFFFFFFF,          // addresses
                        -2, 3, 5, 6, 1.5, 0.25, 7.9,         // offsets, words, gains, count
                        2, 4, 3, 2, 1, 1,                    // selectors
                        1, 1, 11, 12, 13, 0, 1};             // configuration only, framing, manual codes
    // clang-format on
    EXPECT_EQ(Apply(rig, profile), 1U);
    EXPECT_EQ(profile.OutputLevel, -7.5);

    // The record starts as zeros, so bytes that no PutAll names are held to 0 as well. A PutAll
    // writes its values one after the other from the offset, each in the width of its type.
    sim::Bytes expected(192);
    PutAll(expected, 0x0C, 2500U, U8{0}, U8{6}, U8{11}, U8{12}, U8{13}, U8{2});
    PutAll(expected, 0x18, -7.5F, -30.0F, -10.0F, 2.0F, U8{1}, U8{1});
    PutAll(expected, 0x30, 1.5e9, 2e9, 3e9, 1e8, U8{1});
    // Gains go out in 256ths: 1.5 is 384 and 0.25 is 64.
    PutAll(expected, 0x5C, U8{1}, U8{0}, U16{384}, U16{64}, U16{5}, U16{6});
    // The offsets -2 and 3 share one word as 3 * 65536 - 2 = 0x2FFFE, so a negative low half
    // borrows one from the high half. The values 0x107 and 7.9 both arrive as 7: one keeps its low
    // byte, the other loses its fraction.
    PutAll(expected, 0x68, U8{2}, U8{1}, U8{7}, U8{16}, 7U, 0x2FFFEU, 1002U, 1003U, 1004U, 1005U);
    PutAll(expected, 0x84, U8{4}, U8{3}, U8{0}, U8{2});
    PutAll(expected, 0x90, U8{2}, U8{1});
    // The reference goes out in thousandths of a hertz, 20e6 as 20,000,000,000. Three of the
    // addresses are divided by 8 and cut down, 1000 to 125, 4096 to 512 and 87 to 10; the last,
    // 0xFFFFFFFF, is cut to a multiple of 64 instead.
    PutAll(expected, 0x98, 20'000'000'000ULL, 4'000'000'000ULL, 125U, 512U, 10U, 0xFFFFFFC0U);
    PutAll(expected, 0xB8, U8{1}, U8{1}, U16{12}, U8{1});
    EXPECT_EQ(rig.Log().LastSent(sim::kConfigureTx), expected);

    // Triggers carry the same record, with the synchronisation that the instrument reported.
    expected[0x91] = 0;
    EXPECT_EQ(profile.SyncMode, 0U);
    EXPECT_EQ(SIG_BusTriggerStart(rig.Handle()), RC_Ok);
    EXPECT_EQ(VSG_BusTriggerStart(rig.Handle()), RC_Ok);
    EXPECT_EQ(SIG_BusTriggerStop(rig.Handle()), RC_Ok);
    EXPECT_EQ(rig.Log().LastSent(sim::kTxBusTriggerStop), expected);
    EXPECT_THAT(rig.Told(), ElementsAre("instruction 19(0)", "instruction 25(0)", "instruction 25(0)",
                                        "instruction 26(0)"));
}

TEST_P(SignalSourceTest, ModesGiveTheirCodesAndPointCounts) {
    TransmitRig rig(GetParam(), kAnalyserModel);
    // The codes are the bytes at 0x11 and 0x28 of the record. The last row gives 99 for both
    // modes, far outside the others, and still yields a single point and no refusal.
    const struct {
        int mode, sub_mode, path_code, sweep_code;
        std::uint32_t points;
    } cases[] = {{0, 1, 0, 0, 1},    {1, 1, 6, 6, 1},   {2, 0, 1, 2, 600},
                 {3, 2, 12, 8, 600}, {4, 1, 8, 6, 128}, {5, 0, 3, 1, 128},
                 {6, 2, 14, 9, 1},   {7, 1, 9, 8, 1},   {99, 99, 6, 1, 1}};
    for (const auto& each : cases) {
        SIG_Profile profile = Defaults(rig);
        profile.Mode = each.mode;
        profile.SubMode = each.sub_mode;
        profile.LevelSweepStep = 0.5;
        EXPECT_EQ(Apply(rig, profile), each.points) << each.mode;
        const sim::Bytes record = rig.Log().LastSent(sim::kConfigureTx);
        EXPECT_EQ(record[0x11], each.path_code) << each.mode;
        EXPECT_EQ(record[0x28], each.sweep_code) << each.mode;
        EXPECT_EQ(sim::Get<std::uint64_t>(record, 0xA0), 100'000'000U);
        EXPECT_EQ(sim::Get<std::uint32_t>(record, 0xAC), 536'870'848U);
    }

    // A sweep whose start lies above its stop is no error: Apply still expects RC_Ok, and the
    // count of 0 is what tells a caller.
    SIG_Profile backwards = Defaults(rig);
    backwards.Mode = SIG_Mode_FrequencySweep;
    std::swap(backwards.SweepStartFreq, backwards.SweepStopFreq);
    EXPECT_EQ(Apply(rig, backwards), 0U);
}

TEST_P(SignalSourceTest, EachFamilyHasItsLimits) {
    const struct {
        std::uint16_t model;
        double top_hz, lowest_dbm, sample_width;
    } cases[] = {
        {kAnalyserModel, 6e9, -127, 2}, {kZeroIfModel, 6.37e9, -100, 2}, {kWidebandModel, 9e9, -127, 8}};
    for (const auto& each : cases) {
        TransmitRig rig(GetParam(), each.model);
        SIG_Profile profile = Defaults(rig);
        profile.CWFreq = 1e12;
        profile.LevelSweepStart = -200;
        profile.LevelSweepStep = 500;
        profile.SelectorH = -1;
        Apply(rig, profile);
        EXPECT_EQ(profile.CWFreq, each.top_hz);
        EXPECT_EQ(profile.LevelSweepStart, each.lowest_dbm);
        // SampleWidth is left as the defaults give it: 2 comes back on two models, and 8 on the
        // wideband one, whose narrowest width is 8.
        EXPECT_EQ(profile.SampleWidth, each.sample_width);
        EXPECT_EQ(profile.LevelSweepStep, 500);
        EXPECT_EQ(profile.SelectorH, 0);
    }
}

TEST_P(SignalSourceTest, TheLevelComesOutAsAskedAndIsReportedAsAchieved) {
    for (const std::uint16_t model : {kAnalyserModel, kWidebandModel}) {
        TransmitRig rig(GetParam(), model);
        for (const int temperature : {-1500, 1300, 4100, 7000}) {
            Warm(rig, temperature);
            for (const double frequency_hz : {240e6, 2.9e9, 5.99e9}) {
                for (const double level_dbm : {-70.0, -37.3, -11.1, 4.0, 20.0}) {
                    SIG_Profile profile = Defaults(rig);
                    profile.Mode = SIG_Mode_CW;
                    profile.CWFreq = frequency_hz;
                    profile.OutputLevel = level_dbm;
                    Apply(rig, profile);
                    // 20 dBm is out of reach on both models, and -70 dBm on the analyser model.
                    // There the profile must come back with another level; a level within reach
                    // must come back exactly, hence the comparison of doubles by ==.
                    const bool reachable = level_dbm != 20 && (level_dbm != -70 || model == kWidebandModel);
                    EXPECT_EQ(profile.OutputLevel == level_dbm, reachable) << level_dbm;
                    EXPECT_NEAR(rig.Instrument().InspectTransmitter().CarrierDbm(temperature),
                                profile.OutputLevel, 0.5)
                        << model << ' ' << temperature << ' ' << frequency_hz << ' ' << level_dbm;
                }
            }
        }
    }
}

struct LevelSegment {
    std::int64_t start_hz, step_hz, points;
};

// One level at one temperature: each point's codes give its index in their second and third bytes.
std::string NumberedLevelFile(std::initializer_list<LevelSegment> segments) {
    std::int64_t points = 0;
    for (const LevelSegment& segment : segments) points += segment.points;
    // The header gives the points, the segments, one level and one temperature, and the number of
    // rows, which with one of each equals the points.
    std::string text = "Numbered points *\n" + std::to_string(points) + ' ' +
                       std::to_string(segments.size()) + " 1 1 " + std::to_string(points) + "\n-20\n2500\n";
    for (const LevelSegment& segment : segments) {
        const std::int64_t stop_hz = segment.start_hz + (segment.points - 1) * segment.step_hz;
        for (const std::int64_t number : {segment.start_hz, stop_hz, segment.points, segment.step_hz})
            text += std::to_string(number) + ' ';
        text += '\n';
    }
    std::int64_t point = 0;
    for (const LevelSegment& segment : segments) {
        for (std::int64_t step = 0; step < segment.points; ++step, ++point) {
            // The index is split so that each code fits a byte: 689 becomes 89 and 6.
            text += std::to_string(segment.start_hz + step * segment.step_hz) + " 10 " +
                    std::to_string(point % 100) + ' ' + std::to_string(point / 100) + " 1\n";
        }
    }
    return text;
}

// A carrier between two segments of the level file is sent the codes of the last point below it.
TEST_P(SignalSourceTest, ACarrierBetweenLevelSegmentsHasTheCodesOfThePointBelowIt) {
    TransmitRig rig(GetParam(), kAnalyserModel);
    // The first table has points 0 to 99 up to 100 MHz and goes on at 110 MHz with point 100. So
    // 109 MHz has point 99, although 110 MHz is nearer. In the second, points 0 to 4 end at 1.4
    // GHz, and 3.5 GHz is 5 + 3 = 8.
    const struct {
        std::string file;
        std::initializer_list<std::pair<double, int>> points_at;
    } tables[] = {
        {NumberedLevelFile({{1'000'000, 1'000'000, 100}, {110'000'000, 10'000'000, 590}}),
         {{100e6, 99}, {105e6, 99}, {109e6, 99}, {110e6, 100}, {6e9, 689}}},
        {NumberedLevelFile({{1'000'000'000, 100'000'000, 5}, {2'000'000'000, 500'000'000, 4}}),
         {{1.9e9, 4}, {2e9, 5}, {3.5e9, 8}}},
    };
    for (const auto& table : tables) {
        rig.WriteCalFile("txlcal", table.file);
        rig.Reopen();
        for (const auto& [frequency_hz, point] : table.points_at) {
            SIG_Profile profile = Defaults(rig);
            profile.Mode = SIG_Mode_CW;
            profile.CWFreq = frequency_hz;
            profile.OutputLevel = -20;
            Apply(rig, profile);
            EXPECT_EQ(profile.OutputLevel, -20) << frequency_hz;
            const sim::Bytes record = rig.Log().LastSent(sim::kConfigureTx);
            EXPECT_THAT(std::vector(record.begin() + 0x12, record.begin() + 0x15),
                        ElementsAre(10, point % 100, point / 100))
                << frequency_hz;
        }
    }
}

TEST_P(SignalSourceTest, TheLevelCanBeCappedAtTheReceiversReference) {
    TransmitRig rig(GetParam(), kAnalyserModel);
    const auto level_with = [&](int selector) {
        SIG_Profile profile = Defaults(rig);
        profile.LevelCapSelector = selector;
        profile.OutputLevel = 2;
        Apply(rig, profile);
        return profile.OutputLevel;
    };
    EXPECT_EQ(level_with(1), 2);
    rig.StartReceiver([](IQS_Profile& profile) { profile.RefLevel = -10; });
    // With the reference at -10, selectors 1 and 5 cap the level and 3 does not. The receiver
    // stays configured, so the uncapped case for selector 1 has to come first.
    EXPECT_THAT((std::array{level_with(1), level_with(3), level_with(5)}), ElementsAre(-10, 2, -10));
}

TEST_P(SignalSourceTest, AStartIsAHandshakeWhoseEveryFailureIsOneCode) {
    TransmitRig rig(GetParam(), kAnalyserModel);
    // 7 GHz is above the 6 GHz limit of this model, which makes a written-back profile
    // recognisable: it says 6 GHz.
    SIG_Profile wanted = Defaults(rig);
    wanted.ConfigurationOnly = 0;
    wanted.CWFreq = 7e9;
    SIG_Profile applied = wanted;
    rig.Faults().Force({.status = sim::kHealthyStatus | 0x10});
    Apply(rig, applied);
    EXPECT_EQ(applied.SyncMode, 1U);
    EXPECT_THAT(rig.Told(), ElementsAre("instruction 17(0)", "instruction 19(0)", "query 5x1",
                                        "prepare start", "instruction 18(0)", "query 5x1"));

    // The log is emptied so that the number of its lines tells how far the start came. The clamped
    // frequency is in the output even after a failure, so a changed profile is no sign of success.
    const auto expect_failure_after = [&](std::size_t steps) {
        rig.Log().Clear();
        SIG_Profile out{};
        std::uint32_t points = 0;
        EXPECT_EQ(SIG_Configuration(rig.Handle(), &wanted, &out, &points), RC_BusTransferFailed);
        EXPECT_EQ(rig.Told().size(), steps);
        EXPECT_EQ(out.CWFreq, 6e9);
        rig.Faults().Clear();
    };
    // Refusing the stop ends the start at step 1. An instrument that is not ready ends it at the
    // first query, step 3. One that says ready throughout passes that query and fails at the last,
    // step 6, so the two queries look for different answers.
    rig.Faults().RefuseInstruction(sim::kStopTx);
    expect_failure_after(1);
    rig.Faults().Force({.ready = false});
    expect_failure_after(3);
    rig.Faults().Force({.ready = true});
    expect_failure_after(6);
}

TEST_P(SignalSourceTest, ANaNIsRefusedUnsentAndAnInfinityIsTheLimitOnItsSide) {
    // The step of the frequency sweep is held only by the range of finite doubles, so an infinity
    // there becomes the greatest double of its sign.
    constexpr double kMost = std::numeric_limits<double>::max();
    // One model sends its sample clock, the other reports it back only.
    for (const auto& [model, highest_hz, narrowest_bits, widest_bits] :
         {std::tuple{kWidebandModel, 9e9, 8.0, 32768.0}, {kAnalyserModel, 6e9, 1.0, 1024.0}}) {
        TransmitRig rig(GetParam(), model);
        using S = SIG_Profile;
        ExpectNaNRefusedAndInfinitiesHeld<S>(
            Defaults(rig),
            {{&S::CWFreq, 1000, highest_hz},
             {&S::SweepStartFreq, 1000, highest_hz},
             {&S::SweepStopFreq, 1000, highest_hz},
             {&S::SweepStepFreq, -kMost, kMost},
             {&S::OutputLevel, -127, 30},
             {&S::LevelSweepStart, -127, 30},
             {&S::LevelSweepStop, -127, 30},
             {&S::DwellTime, 0, 3.6e6},
             {&S::SampleWidth, narrowest_bits, widest_bits}},
            {&S::LevelSweepStep, &S::SampleClock, &S::RefClockFreq, &S::GainFactorI, &S::GainFactorQ,
             &S::CountG},
            [&](const SIG_Profile& in, double S::*field) {
                // The log is emptied so that the helper compares what this one call sent. The
                // output is an object of its own, unlike in Apply; its field and the count hold
                // marks, kUntouched and 77, that a refusal must leave in place.
                rig.Log().Clear();
                SIG_Profile out{};
                out.*field = kUntouched;
                std::uint32_t points = 77;
                const std::int32_t result = SIG_Configuration(rig.Handle(), &in, &out, &points);
                if (result == RC_InvalidConfiguration) {
                    EXPECT_EQ(points, 77U);
                }
                return Applied{.result = result, .written_back = out.*field, .told = AllTold(rig)};
            });
    }
}

TEST_P(SignalSourceTest, TheSweepTableIsSentAtOpenAndFollowsTheTemperatureOnRequest) {
    TransmitRig rig(GetParam(), kWidebandModel);
    const auto expect_true_at = [&](int temperature) {
        const auto levels = rig.Instrument().InspectTransmitter().TableLevels(temperature);
        EXPECT_EQ(levels.size(), 100U);
        for (const auto& level : levels) {
            EXPECT_NEAR(level.true_dbm, level.nominal_dbm, 0.5) << level.frequency_hz;
        }
    };
    DeviceState state;
    // No download has been asked for yet, so this check holds the table that the open sent, at the
    // temperature that the instrument reports.
    Device_QueryDeviceState(rig.Handle(), &state);
    expect_true_at(state.Temperature);

    Warm(rig, -500);
    EXPECT_EQ(SIG_DownloadCalibrationData(rig.Handle()), RC_Ok);
    expect_true_at(-500);

    rig.Log().Clear();
    // Transfers count from 0, so the second one fails. Two in the log mean that the download
    // stopped there and sent nothing after it.
    rig.Faults().AtTransfer(1, sim::Fault::kFail);
    EXPECT_EQ(SIG_DownloadCalibrationData(rig.Handle()), RC_BusTransferFailed);
    EXPECT_EQ(rig.Log().Transfers().size(), 2U);
}

TEST_P(SignalSourceTest, MissingFilesAreWarningsButARefusedTableEndsTheOpen) {
    Rig rig(GetParam(), kAnalyserModel);
    std::filesystem::remove(rig.CalFile("vck"));
    std::filesystem::remove(rig.CalFile("vcr"));
    // The header promises 2 points at 2 levels and 1 temperature, so 4 rows of five numbers, and
    // only one row follows.
    rig.WriteCalFile("txlcal", "* 2 1 2 1 4  -20 -10  2500  1 2 2 1  0 1 2 3 4");  // cut short
    ASSERT_EQ(rig.Open(), RC_Ok);
    EXPECT_THAT(std::vector(rig.Boot().WarningCodes, rig.Boot().WarningCodes + rig.Boot().WarningCount),
                ElementsAre(RC_VCKCalFileMissing, RC_VCRCalFileMissing, RC_TxLevelCalFileMissing));

    // No part of the cut file is sent. The table that goes out in its place is a built-in one,
    // with 448 bytes ahead of its two words of entries.
    sim::Bytes built_in(448 + 8);
    PutAll(built_in, 0, 2, 1, 2, 1, 2, -20, -10);
    PutAll(built_in, 144, 4000);
    PutAll(built_in, 192, 1'000'000'000LL, 1'000'000'000LL, 2LL, 2'000'000'000LL);
    PutAll(built_in, 448, 0x030A0A0A, 0x030A0A32);
    EXPECT_EQ(rig.Log().LastSent(sim::kLevelTable), built_in);

    rig.Close();
    // With the table refused the open fails as a whole, and the null handle leaves no half-opened
    // device to a caller.
    rig.Faults().RefuseInstruction(sim::kLevelTable);
    EXPECT_EQ(rig.Open(), RC_BusTransferFailed);
    EXPECT_EQ(*rig.Handle(), nullptr);
}

VEXO_TEST_ON_BOTH_LINKS(SignalSourceTest);

}  // namespace
}  // namespace vexo::test
