#include <gmock/gmock.h>

#include <optional>

#include "tests/harness/records.hpp"
#include "tests/receive/swp/sweep_host.hpp"

namespace vexo::test {
namespace {

void ExpectRecord(SweepHost& host, const std::vector<RecordField>& fields) {
    const sim::Bytes record = host.rig.Log().LastSent(sim::kStartRx);
    EXPECT_THAT(record, testing::ElementsAreArray(With(record, fields)));
}

// 1976 samples in a 2048-point FFT, whose 1600 bins make hops of 78.125 MHz on a grid through 50 MHz. 1562
// points a hop are wanted, and 532 pairs of 3 bins are the most that leave little enough over.
TEST(SweepRecord, OfAnInstrumentFft) {
    SweepHost host;
    host.profile.StartFreq = 1e9;
    host.profile.StopFreq = 1.2e9;
    host.profile.HopDelay = 20;
    host.profile.TriggerOptionB = 2;
    host.info.Reserved = host.info.SampleFormat = 77;
    host.rig.Log().Clear();
    ASSERT_EQ(host.Configure(), RC_Ok);

    EXPECT_THAT(host.rig.Log().Summary(),
                testing::ElementsAre("transfer size 1", "rx timeout 1000", "query 149x32", "instruction 7(0)",
                                     "instruction 2(0)", "query 5x1", "prepare start",
                                     testing::StartsWith("table 235"), "instruction 8(0)", "query 5x1"));
    // clang-format off
    ExpectRecord(host, {
        {4, 4, 40}, {8, 4, 0}, {15, 1, 0}, {20, 1, 0xFD}, {22, 1, 2}, {24, 1, 0x60}, {25, 1, 1}, {26, 1, 0xFF},
        {32, 8, 1'026'562'500}, {40, 8, 1'026'562'500}, {48, 8, 1'182'812'500}, {56, 4, 3}, {60, 4, -1},
        {64, 1, 2}, {67, 1, 2}, {88, 8, 1976}, {116, 4, 1}, {120, 8, 200'000'000}, {128, 4, 9216},
        {132, 4, 8512}, {136, 4, 1}, {140, 1, 0}, {141, 1, 4}, {142, 2, 1}, {144, 2, 1}, {148, 4, 0x3F800000},
        {152, 4, 1600}, {156, 4, 3}, {160, 4, 1064}, {164, 1, 6}, {165, 1, 1}, {166, 1, 0}, {167, 1, 1},
        {168, 4, 2048}});
    // clang-format on

    const SWP_TraceInfo& info = host.info;
    EXPECT_THAT((std::array{info.TotalPoints, info.HopPoints, info.HopCount, info.FirstValidIndex,
                            info.LastValidIndex, info.BinsPerPoint, info.SampleFormat, info.DeviceFFT}),
                testing::ElementsAre(3192, 1064, 3, 170, 767, 3, 77, 1));
    EXPECT_EQ(info.StartFreq, 987.5e6);
    EXPECT_EQ(info.FreqStep, 78.125e6 / 1064);
    EXPECT_DOUBLE_EQ(info.FrameTime, 19.76e-6);
    EXPECT_EQ(info.Reserved, 77U);
    EXPECT_THAT(
        (std::array{host.applied.StartFreq, host.applied.StopFreq, host.applied.RBW, host.applied.VBW}),
        testing::ElementsAre(1e9, 1.2e9, 100e3, 1e6));
    EXPECT_EQ(host.applied.TracePoints, 4000U);
}

// 37,700 samples in 65,536 points keep 51,200 bins, and a quarter of those is a hop of 19,531,250 Hz.
TEST(SweepRecord, OfAHostFftInQuartersOnOldFirmware) {
    SweepHost host(Link::kEthernet, kDefaultModel, {.mcu_version = 0x3719});
    host.MeasurePeaks(980e6, 1020e6, 10e3, FFTStrategy_Auto);
    host.profile.BandwidthDivider = BandwidthDivider_Quarters;
    host.profile.VBWMode = VBWMode_Tenth;
    host.profile.FrameDetector = FrameDetector_PowerAverage;
    host.profile.SweepTimeMode = SweepTimeMode_Times10;
    ASSERT_EQ(host.Configure(), RC_Ok);
    // clang-format off
    ExpectRecord(host, {
        {15, 1, 1}, {25, 1, 8}, {40, 8, 948'437'500}, {48, 8, 1'046'093'750}, {56, 8, 19'531'250},
        {88, 8, 37'700}, {128, 4, 151'552}, {132, 4, 150'800}, {140, 1, 2}, {141, 1, 3}, {142, 2, 50},
        {144, 2, 1}, {148, 4, 0x3F008000}, {152, 4, 51'200}, {156, 4, 27}, {160, 4, 474}, {164, 1, 3},
        {165, 1, 0}, {166, 1, 2}, {167, 1, 0}, {168, 4, 65'536}});
    // clang-format on
    EXPECT_EQ(host.info.StartFreq, 967'968'750);
    EXPECT_NEAR(host.info.FrameCount, 58.5, 0.05);
}

// Ten steps of 100 Hz to a point, at a decimation of 512 in the instrument and 8 in the host.
TEST(SweepRecord, OfAFineStep) {
    SweepHost host;
    host.MeasurePeaks(1e9 - 50e3, 1e9 + 50e3, 1e3, FFTStrategy_Auto);
    host.profile.PointsPolicy = PointsPolicy_FineStep;
    host.profile.TracePoints = 101;
    host.profile.SweepTimeMode = SweepTimeMode_Times4;
    ASSERT_EQ(host.Configure(), RC_Ok);
    // clang-format off
    ExpectRecord(host, {
        {40, 8, 1'000'026'000}, {48, 8, 1'000'026'000}, {88, 8, (4 + 161) * 8}, {116, 4, 512}, {142, 2, 1},
        {144, 2, 1}, {152, 4, 1520}, {156, 4, 10}, {160, 4, 152}, {165, 1, 1}});
    // clang-format on
    EXPECT_EQ(host.info.TotalPoints, 101U);
    EXPECT_EQ(host.info.FreqStep, 1000);
    EXPECT_EQ(host.applied.SpanTrim, 1U);
    EXPECT_EQ(host.applied.FFTStrategy, FFTStrategy_HostLarge);
}

// Three hops, whose frames take 19.76 us of samples and 0.72 us of padding.
TEST(SweepRecord, OfEachSweepTimeMode) {
    struct Case {
        std::uint32_t mode;
        double sweep_time;
        std::uint32_t detector;
        std::vector<RecordField> fields;
    };
    const std::vector<Case> cases{
        {SweepTimeMode_Times10, 0, FrameDetector_Maximum, {{144, 2, 54}, {8, 4, 0}}},
        {SweepTimeMode_Times10, 0, FrameDetector_StrongestFrame, {{140, 1, 1}, {142, 2, 56}, {144, 2, 1}}},
        {SweepTimeMode_TimesN, 0.3, FrameDetector_Average, {{141, 1, 7}, {144, 2, 1}}},
        {SweepTimeMode_FrameCount, 7.9, FrameDetector_Minimum, {{141, 1, 5}, {144, 2, 7}}},
        {SweepTimeMode_Seconds, 0.3, FrameDetector_Last, {{141, 1, 8}, {144, 2, 2438}, {8, 4, 100'000}}},
        {SweepTimeMode_Seconds, 30, FrameDetector_Maximum, {{144, 2, 65'535}, {8, 4, 10'000'000}}},
    };
    SweepHost host;
    host.profile.StartFreq = 1e9;
    host.profile.StopFreq = 1.2e9;
    for (const Case& with : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << with.mode << ", " << with.sweep_time);
        host.profile.SweepTimeMode = with.mode;
        host.profile.SweepTime = with.sweep_time;
        host.profile.FrameDetector = with.detector;
        ASSERT_EQ(host.Configure(), RC_Ok);
        ExpectRecord(host, with.fields);
    }
    EXPECT_EQ(host.rig.Instrument().CurrentSettings().rx_timeout_ms, 11'000U);
}

TEST(SweepConfiguration, ReportsASweepTimeThatCouldNotBeKept) {
    SweepHost host;
    host.MeasurePeaks(1e9, 9e9, 1e3, FFTStrategy_Instrument);
    host.profile.SweepTimeMode = SweepTimeMode_Seconds;
    host.profile.SweepTime = 0.1;
    ASSERT_EQ(host.Configure(), RC_Ok);
    EXPECT_GT(host.applied.SweepTime, host.info.HopCount * host.info.FrameTime);
}

TEST(SweepConfiguration, HoldsTheRangeToTheInstrument) {
    struct Case {
        std::uint32_t entry;
        double first, second;  // start and stop, or centre and span
        double start_hz, stop_hz;
    };
    const auto check = [](SweepHost& host, const std::vector<Case>& cases) {
        for (const Case& with : cases) {
            SCOPED_TRACE(testing::Message() << with.first << ", " << with.second);
            host.profile.FreqEntryMode = with.entry;
            host.profile.StartFreq = host.profile.CenterFreq = with.first;
            host.profile.StopFreq = host.profile.Span = with.second;
            ASSERT_EQ(host.Configure(), RC_Ok);
            EXPECT_EQ(host.applied.StartFreq, with.start_hz);
            EXPECT_EQ(host.applied.StopFreq, with.stop_hz);
            EXPECT_EQ(host.applied.Span, with.stop_hz - with.start_hz);
        }
    };
    SweepHost whole;
    check(whole, {{0, -INFINITY, INFINITY, 9e3, 9.52e9},
                  {0, 2e9 + 0.75, 1e9, 1e9, 2e9},
                  {0, 1e9, 1e9, 1e9, 1e9 + 100},
                  {0, 20e9, 30e9, 9.52e9 - 100, 9.52e9},
                  {1, 1e9, 0, 1e9 - 50, 1e9 + 50},
                  {1, 9e9, INFINITY, 8.48e9, 9.52e9},
                  {1, -5, 1e9, 9e3, 9e3 + 100}});
    SweepHost gapped(Link::kEthernet, kDefaultModel, {.hardware = {.band_gap = true}});
    check(gapped, {{0, 2.5e9, 3.5e9, 3.2e9, 4.2e9},
                   {0, 1e9, 4e9, 3.2e9, 4.6e9},
                   {0, INFINITY, INFINITY, 9.52e9 - 100, 9.52e9}});
}

TEST(SweepConfiguration, ReplacesWhatIsOutOfRangeOrExcluded) {
    SweepHost host;
    SWP_Profile& profile = host.profile;
    profile.Window = UINT32_MAX;
    profile.SweepDetector = SweepDetector_Rms;
    profile.TriggerSource = 3;
    profile.TriggerOptionA = 2;
    profile.Atten = 20;
    profile.SyncMode = 2;
    profile.TraceMode = 9;
    profile.SpanTrim = profile.BandwidthDivider = profile.Reserved1 = 1;
    profile.FrameDetector = FrameDetector_Average;
    ASSERT_EQ(host.Configure(), RC_Ok);

    const SWP_Profile& applied = host.applied;
    EXPECT_THAT(
        (std::array{applied.Window, applied.SweepDetector, applied.TriggerSource, applied.TriggerOptionA,
                    applied.SpanTrim, applied.BandwidthDivider, applied.Reserved1}),
        testing::Each(0));
    EXPECT_EQ(applied.SyncMode, 0);
    EXPECT_EQ(applied.RefLevel, 10);
    EXPECT_EQ(applied.SweepTime, 0.1);
    EXPECT_EQ(applied.TraceMode, TraceMode_RawSamples);
    EXPECT_EQ(applied.FrameDetector, FrameDetector_Maximum);
    EXPECT_EQ(applied.FFTStrategy, FFTStrategy_HostSmall);
}

TEST(SweepConfiguration, ANaNChangesNothing) {
    SweepHost host;
    ASSERT_EQ(host.Configure(), RC_Ok);
    const SWP_Profile good = host.profile;
    for (const auto field : {&SWP_Profile::StopFreq, &SWP_Profile::RefLevel, &SWP_Profile::RBW,
                             &SWP_Profile::VBW, &SWP_Profile::SweepTime, &SWP_Profile::RefClockFreq}) {
        host.profile = good;
        host.profile.*field = NAN;
        host.rig.Log().Clear();
        EXPECT_EQ(host.Configure(), RC_InvalidConfiguration);
        EXPECT_THAT(host.rig.Log().Summary(), testing::IsEmpty());
    }
    EXPECT_EQ(host.ReadHop().status, RC_Ok);
}

TEST(SweepConfiguration, AProfileWithoutAPlanLeavesTheSweepRunning) {
    SweepHost host;
    const std::vector<std::function<void(SWP_Profile&)>> changes{
        [](SWP_Profile& profile) { profile.PointsPolicy = PointsPolicy_FineStep, profile.TracePoints = 1; },
        [](SWP_Profile& profile) { profile.SweepDetector = SweepDetector_Bypass, profile.RBW = 1; },
    };
    for (const auto& change : changes) {
        host.profile.PointsPolicy = PointsPolicy_Speed;
        host.MeasurePeaks(1e9, 9e9, 1e6, FFTStrategy_Auto);
        ASSERT_EQ(host.Configure(), RC_Ok);
        change(host.profile);
        EXPECT_EQ(host.Configure(), RC_InvalidConfiguration);
        EXPECT_EQ(host.applied.RBW, 1e6);
        EXPECT_EQ(host.ReadSweep().status, RC_Ok);
    }
}

using SweepStart = LinkTest;

TEST_P(SweepStart, AFailureAtAnyStepIsReportedAndLeavesNoSweep) {
    SweepHost host(GetParam());
    host.MeasurePeaks(1e9, 1.1e9, 1e6, FFTStrategy_HostSmall);
    for (std::size_t transfer = 0;; ++transfer) {
        SCOPED_TRACE(transfer);
        ASSERT_EQ(host.Configure(), RC_Ok);
        host.rig.Faults().AtTransfer(transfer, sim::Fault::kFail);
        const std::int32_t status = host.Configure();
        if (host.rig.Faults().TransferFaultPending()) break;
        EXPECT_THAT(status, testing::AnyOf(RC_BusTransferFailed, RC_DeviceNotReady));
        EXPECT_EQ(host.ReadHop().status, RC_InvalidConfiguration);
    }
    host.rig.Faults().Clear();
}

// The first IF table, stop, configure and start, in the order sent.
std::vector<std::uint8_t> TableAndStart(Rig& rig) {
    std::vector<std::uint8_t> codes;
    for (const sim::Command& command : rig.Log().Commands()) {
        if (command.kind != sim::Command::Kind::kQuery &&
            IsAmong(command.code,
                    {sim::kFirstFlatnessTable, sim::kStopRx, sim::kConfigureRx, sim::kStartRx})) {
            codes.push_back(command.code);
        }
    }
    return codes;
}

// The open sent the IF tables for 25 degrees. Those for -5 are refused: the instrument goes on with the ones
// it holds, and the sweep starts all the same. The tables are offered again 10 degrees on from -5, and not
// before. The temperature slope word follows the tables chosen, whether sent or not: from -5 to 9.99 degrees
// those of group B for -15.
TEST_P(SweepStart, ARefusedIfDownloadStartsTheSweepAndWaitsForTheNextTenDegrees) {
    using sim::kFirstFlatnessTable;
    SweepHost host(GetParam());
    host.rig.PlayTone(2e9, -20);
    host.MeasurePeaks(1.9e9, 2.1e9, 200e3, FFTStrategy_Instrument);
    // The gain row's slope word, from temperatures in hundredths of a degree.
    const auto slope_word = [&](int temperature, int group_b_temperature) {
        const int slope = host.rig.Instrument().Response().GroupBSlope(Sent<std::uint8_t>(host.rig, 21));
        return (temperature - group_b_temperature) * slope / 1000;
    };
    host.rig.Faults().RefuseInstruction(kFirstFlatnessTable);

    // Still at 25 degrees, the bus is set for the mode and no table goes.
    ASSERT_EQ(host.Configure(), RC_Ok);
    EXPECT_THAT(host.rig.Log().Commands(sim::Command::Kind::kTable, kFirstFlatnessTable), testing::IsEmpty());

    const struct {
        std::int16_t temperature;
        bool offered;
    } steps[] = {{-500, true}, {-500, false}, {499, false}, {500, true}};
    for (const auto& [temperature, offered] : steps) {
        SCOPED_TRACE(temperature);
        host.rig.Instrument().SetTemperature(temperature);
        host.rig.Log().Clear();
        ASSERT_EQ(host.Configure(), RC_Ok);
        std::vector<std::uint8_t> sent{sim::kStopRx, sim::kConfigureRx, sim::kStartRx};
        if (offered) sent.insert(sent.begin(), kFirstFlatnessTable);
        EXPECT_EQ(TableAndStart(host.rig), sent);
        EXPECT_EQ(Sent<std::int16_t>(host.rig, 172), slope_word(temperature, -1500));
        EXPECT_EQ(host.ReadSweep().status, RC_Ok);
    }

    // Taken at last, at 15 degrees: the warm tables, of group B for 35.
    host.rig.Faults().Clear();
    host.rig.Instrument().SetTemperature(1500);
    host.rig.Log().Clear();
    ASSERT_EQ(host.Configure(), RC_Ok);
    EXPECT_EQ(host.rig.Log().Commands(sim::Command::Kind::kTable, kFirstFlatnessTable).size(), 1U);
    EXPECT_EQ(Sent<std::int16_t>(host.rig, 172), slope_word(1500, 3500));
    host.ExpectTone(host.ReadSweep(), 2e9, -20);
}

VEXO_TEST_ON_BOTH_LINKS(SweepStart);

TEST(SweepConfiguration, TheShortProfileTakesTheModelsDefaultsForTheRest) {
    SweepHost host(Link::kEthernet, 92);
    SWP_EZProfile profile;
    ASSERT_EQ(SWP_EZProfileDeInit(host.rig.Handle(), &profile), RC_Ok);
    EXPECT_EQ(profile.RBW, 250e3);
    ASSERT_EQ(SWP_EZConfiguration(host.rig.Handle(), &profile, &profile, &host.info), RC_Ok);
    EXPECT_EQ(profile.VBW, 2.5e6);
    ExpectRecord(host, {{22, 1, 4}, {141, 1, 8}, {166, 1, 1}});

    SWP_EZProfile untouched{};
    profile.RBW = NAN;
    EXPECT_EQ(SWP_EZConfiguration(host.rig.Handle(), &profile, &untouched, &host.info),
              RC_InvalidConfiguration);
    EXPECT_EQ(untouched.StopFreq, 0);
}

TEST(SweepPresets, AreLaidOverTheProfileAndAppliedOnRequest) {
    SweepHost host;
    DeviceObject** device = host.rig.Handle();
    host.profile.StartFreq = 2e9;
    host.profile.StopFreq = 3e9;
    host.profile.FrameDetector = FrameDetector_Minimum;
    SWP_Profile out{};
    host.rig.Log().Clear();

    ASSERT_EQ(SWP_AutoSet(device, SWP_Preset_Narrow, &host.profile, &out, nullptr, 0), RC_Ok);
    EXPECT_THAT((std::array{out.StartFreq, out.StopFreq, out.RBW}),
                testing::ElementsAre(987.5e6, 1012.5e6, 100));
    ASSERT_EQ(SWP_AutoSet(device, SWP_Preset_Peaks10MHz, &host.profile, &out, nullptr, 2), RC_Ok);
    EXPECT_THAT((std::array{out.StartFreq, out.StopFreq}), testing::ElementsAre(2.495e9, 2.505e9));
    EXPECT_EQ(out.FrameDetector, FrameDetector_Minimum);
    EXPECT_EQ(SWP_AutoSet(device, -1, &host.profile, &out, &host.info, 1), RC_NotSupported);
    EXPECT_EQ(out.StopFreq, 3e9);
    EXPECT_THAT(host.rig.Log().Summary(), testing::IsEmpty());

    for (std::int32_t preset = 0; preset <= SWP_Preset_Peaks10MHz; ++preset) {
        EXPECT_EQ(SWP_AutoSet(device, preset, &host.profile, &out, &host.info, 1), RC_Ok) << preset;
    }
    EXPECT_EQ(out.VBW, 10);
}

// What each preset writes, and what it leaves (empty) as the host entered it.
TEST(SweepPresets, HoldEveryFieldOfTheirTable) {
    struct Row {
        std::optional<double> span, rbw, sweep_time;
        std::uint32_t window;
        std::optional<std::uint32_t> rbw_mode;
        std::uint32_t vbw_mode, time_mode;
        std::optional<std::uint32_t> frame_detector;
        std::uint32_t detector_enable, detector, points;
        std::optional<std::uint32_t> points_policy;
        std::uint32_t divider;
    };
    constexpr auto kAsEntered = std::nullopt;
    // clang-format off
    const Row rows[] = {
        {25e6,       100,        20,         1, 0,          4, 8, 6,          1, 0, 100'000, 1,          0},
        {kAsEntered, kAsEntered, kAsEntered, 0, kAsEntered, 2, 3, 6,          1, 1, 100'000, kAsEntered, 0},
        {5e6,        5e3,        0.05,       0, 0,          4, 7, 6,          1, 4, 6'000,   kAsEntered, 0},
        {5e6,        5e3,        0.05,       0, 0,          4, 7, 6,          1, 4, 6'000,   kAsEntered, 0},
        {15e6,       5e3,        10,         0, 0,          2, 8, 6,          1, 4, 10'000,  kAsEntered, 0},
        {10e6,       1e3,        kAsEntered, 0, 0,          3, 0, kAsEntered, 1, 2, 6'000,   kAsEntered, 1},
    };
    // clang-format on
    SweepHost host;
    SWP_Profile in = host.profile;
    in.StartFreq = 2e9;
    in.StopFreq = 3e9;
    in.CenterFreq = 1.5e9;
    in.Span = 456;
    in.RBW = in.VBW = 777;
    in.SweepTime = 3.25;
    in.RBWMode = 2;
    in.VBWMode = 1;
    in.SweepTimeMode = 5;
    in.FrameDetector = 3;
    in.SweepDetectorEnable = 0;
    in.SweepDetector = 6;
    in.TracePoints = 1234;
    in.PointsPolicy = 2;
    in.BandwidthDivider = 2;

    for (std::int32_t preset = 0; preset < 6; ++preset) {
        SCOPED_TRACE(testing::Message() << "preset " << preset);
        const Row& row = rows[preset];
        SWP_Profile out{};
        ASSERT_EQ(SWP_AutoSet(host.rig.Handle(), preset, &in, &out, nullptr, 0), RC_Ok);
        EXPECT_THAT((std::array{out.Span, out.RBW, out.SweepTime, out.VBW}),
                    testing::ElementsAre(row.span.value_or(in.Span), row.rbw.value_or(in.RBW),
                                         row.sweep_time.value_or(in.SweepTime), in.VBW));
        EXPECT_THAT((std::array{out.Window, out.RBWMode, out.VBWMode, out.SweepTimeMode, out.FrameDetector,
                                out.SweepDetectorEnable, out.SweepDetector, out.TracePoints, out.PointsPolicy,
                                out.BandwidthDivider}),
                    testing::ElementsAre(row.window, row.rbw_mode.value_or(in.RBWMode), row.vbw_mode,
                                         row.time_mode, row.frame_detector.value_or(in.FrameDetector),
                                         row.detector_enable, row.detector, row.points,
                                         row.points_policy.value_or(in.PointsPolicy), row.divider));

        // Around 1 GHz, around the entered range, or the entered range itself.
        const double centre_hz = preset == 0 ? 1e9 : 2.5e9;
        const double half_span_hz = row.span ? *row.span / 2 : 0.5e9;
        EXPECT_THAT((std::array{out.StartFreq, out.StopFreq, out.CenterFreq}),
                    testing::ElementsAre(centre_hz - half_span_hz, centre_hz + half_span_hz,
                                         row.span ? centre_hz : in.CenterFreq));

        // With centre and span entered, the range is the host's.
        SWP_Profile centred = in;
        centred.FreqEntryMode = 1;
        ASSERT_EQ(SWP_AutoSet(host.rig.Handle(), preset, &centred, &out, nullptr, 0), RC_Ok);
        EXPECT_THAT(
            (std::array{out.StartFreq, out.StopFreq, out.CenterFreq, out.Span}),
            testing::ElementsAre(in.StartFreq, in.StopFreq, in.CenterFreq, row.span.value_or(in.Span)));
    }
}

TEST(VirtualSweep, IsOneHopOfNoiseOnTheCallersAxis) {
    VirtualDevice device;
    Trace trace(200'000);
    const auto read = [&] {
        return SWP_GetFullSweep(device.Handle(), trace.frequencies.data(), trace.levels.data(), &trace.aux);
    };
    EXPECT_EQ(read(), RC_InvalidConfiguration);

    SWP_Profile profile{.TracePoints = 200'000};
    SWP_TraceInfo info{.FreqStep = 10, .StartFreq = 1000};
    EXPECT_EQ(SWP_Configuration(device.Handle(), &profile, &profile, &info), RC_Ok);
    EXPECT_EQ(info.TotalPoints, 200'000U);
    EXPECT_EQ(read(), RC_Ok);
    EXPECT_EQ(trace.frequencies.back(), 1000 + 10 * 199'999);
    EXPECT_NEAR(trace.PeakLevel(), 4.5, 2);
}

}  // namespace
}  // namespace vexo::test
