#include "receive/iqs/procedures.hpp"

#include "api/device_object.hpp"
#include "tests/harness/packet_edits.hpp"
#include "tests/harness/records.hpp"
#include "tests/harness/stream_hosts.hpp"

namespace vexo::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using Kind = sim::Command::Kind;

// Instructions and tables, without the queries and settings between them.
std::vector<std::string> Orders(Rig& rig) {
    std::vector<std::string> orders;
    for (const sim::Command& command : rig.Log().Commands()) {
        if (command.kind == Kind::kInstruction || command.kind == Kind::kTable) {
            orders.push_back(sim::Describe(command));
        }
    }
    return orders;
}

class SelfTest : public LinkTest {
protected:
    void SetUp() override {
        ASSERT_EQ(rig_.Open(), RC_Ok);
        orders_at_open_ = Orders(rig_);
        rig_.Log().Clear();
    }

    Status Check() {
        DeviceObject& device = **rig_.Handle();
        return Device_CheckIQStreamAtOpen(device.core, device.iqs,
                                          [&](auto pause) { pauses_.push_back(pause); });
    }

    Rig rig_{GetParam(), kDecimatingModel};
    std::vector<std::string> orders_at_open_;
    std::vector<std::chrono::microseconds> pauses_;
};

TEST_P(SelfTest, EndsTheOpenAndCostsOneBlockWhenAllIsWell) {
    EXPECT_THAT(std::span(orders_at_open_).last(6),
                ElementsAre("instruction 31(7)", "instruction 7(0)", "instruction 2(0)", "instruction 8(0)",
                            "instruction 5(0)", "instruction 31(0)"));
    // The host has been told no size to copy a block into.
    std::int16_t sample[2];
    EXPECT_EQ(::IQS_GetIQStream_Data(rig_.Handle(), sample), RC_InvalidConfiguration);
}

TEST_P(SelfTest, RecoversThroughAPowerCycle) {
    rig_.Faults().WithholdPacketsForPowerCycles(1);
    ASSERT_EQ(Check(), RC_Ok);
    EXPECT_THAT(pauses_, ElementsAre(1s, 100ms, 10ms));
    const std::vector<std::string> orders = Orders(rig_);
    EXPECT_THAT(std::span(orders).subspan(4, 7),
                ElementsAre("instruction 5(0)", "instruction 247(0)", "instruction 247(1)",
                            "instruction 11(0)", "table 14[1072]", "table 13[1884]", "instruction 31(7)"));
    EXPECT_EQ(rig_.Instrument().CurrentSettings().iq_check_mode, 0);
}

// The check only asks whether the instrument sends a block, and reads nothing of it. One of another count,
// format, length or tuning than the check's configuration answers that too, and costs no power cycle.
TEST_P(SelfTest, TakesABlockOfAnyShapeWithoutAPowerCycle) {
    constexpr PacketField kFrequencyField = InTrailer(0x24);
    const std::vector<PacketEdit> shapes{FieldEdit<std::uint64_t>(kIqSamplesField, 1),
                                         FieldEdit<std::uint16_t>(kIqFormatField, IQDataFormat_Int8),
                                         PayloadOf(396),
                                         FieldEdit<std::uint64_t>(kFrequencyField, 100'000'000'000)};
    for (std::size_t shape = 0; shape < shapes.size(); ++shape) {
        rig_.Faults().EditPacket(0, shapes[shape]);
        ASSERT_EQ(Check(), RC_Ok) << shape;
        EXPECT_THAT(pauses_, testing::IsEmpty()) << shape;
    }
    // A packet without a sample is no block: it is tried again after a power cycle.
    rig_.Faults().EditPacket(0, PayloadOf(0));
    ASSERT_EQ(Check(), RC_Ok);
    EXPECT_EQ(std::ranges::count(pauses_, 1s), 1);
}

// A block that reports over-range is not clean, whatever it holds: the instrument is cycled and tried again.
TEST_P(SelfTest, TakesABlockThatReportsOverRangeForAFailedAttempt) {
    EditField<std::uint16_t>(rig_, 0, kOverRangeField, 1);
    ASSERT_EQ(Check(), RC_Ok);
    EXPECT_THAT(pauses_, ElementsAre(1s, 100ms, 10ms));
    EXPECT_EQ(rig_.Instrument().CurrentSettings().iq_check_mode, 0);
}

TEST_P(SelfTest, GivesUpAfterTenAttempts) {
    rig_.Faults().Force({.status = 0});
    EXPECT_EQ(Check(), RC_OpenIQCheckFailed);
    EXPECT_EQ(std::ranges::count(pauses_, 1s), 10);
    EXPECT_EQ(std::ranges::count(pauses_, 100ms), 10 * (1 + 50));
}

TEST_P(SelfTest, EndsEarlyWhenAStepIsRefused) {
    rig_.Faults().RefuseInstruction(sim::kIqCheckMode);
    EXPECT_EQ(Check(), RC_DeviceNotReady);

    rig_.Faults().Clear();
    rig_.Faults().Force({.status = 0x000F});
    rig_.Faults().RefuseInstruction(sim::kGainStrategyTable);
    EXPECT_EQ(Check(), RC_StrategyDownloadFailed);
    rig_.Faults().RefuseInstruction(sim::kPowerState);
    EXPECT_EQ(Check(), RC_DeviceNotReady);
    rig_.Log().TakeViolations();  // the last attempt ran without a gain strategy
}

VEXO_TEST_ON_BOTH_LINKS(SelfTest);

// The time stamps of the coming pulses.
void StampPulses(Rig& rig, std::span<const std::uint64_t> stamps) {
    constexpr PacketField kTimeStampField = InTrailer(0xC8);
    rig.Faults().Clear();
    for (std::size_t packet = 0; packet < stamps.size(); ++packet) {
        EditField(rig, packet, kTimeStampField, stamps[packet]);
    }
}

using SelfTestOfEachModel = LinkTest;

// A block of another instrument's is no block of this one's: it costs an attempt, ten of them fail the
// check, and the device stays itself, so that its own blocks read and tell its identity after either end.
TEST_P(SelfTestOfEachModel, TakesNoBlockOfAnotherInstrument) {
    for (const std::uint16_t model : {std::uint16_t{53}, std::uint16_t{54}, std::uint16_t{55}}) {
        SCOPED_TRACE(model);
        OpenRig rig(GetParam(), model);
        const std::uint64_t own_uid = rig.Instrument().Id().uid;
        DeviceObject& device = **rig.Handle();
        std::size_t power_cycles = 0;
        const Wait count_cycles = [&](auto pause) { power_cycles += pause == 1s; };
        for (const auto& [foreign, code] :
             {std::pair<std::size_t, int>{9, RC_Ok}, {10, RC_OpenIQCheckFailed}}) {
            rig.Faults().Clear();
            for (std::size_t packet = 0; packet < foreign; ++packet) {
                EditField(rig, packet, kUidField, own_uid ^ (1ULL << 40));
            }
            power_cycles = 0;
            EXPECT_EQ(Device_CheckIQStreamAtOpen(device.core, device.iqs, count_cycles), code) << foreign;
            EXPECT_EQ(power_cycles, foreign);  // one after each failed attempt

            Iqs iqs(rig);
            ASSERT_EQ(iqs.Configure(), RC_Ok);
            IQStream stream{};
            ASSERT_EQ(::IQS_GetIQStream_PM1(rig.Handle(), &stream), RC_Ok) << foreign;
            EXPECT_EQ(stream.DeviceInfo.UID, own_uid);
        }
    }
}

VEXO_TEST_ON_BOTH_LINKS(SelfTestOfEachModel);

class ExternalTiming : public OpenDeviceTest {
protected:
    // In ticks of 10 ns for an exact clock.
    void Stamp(std::span<const std::uint64_t> stamps) { StampPulses(rig_, stamps); }
};

Status CalibrateRefClock(Rig& rig, double interval_s, std::uint64_t count, std::int8_t write, double& hz) {
    return ::Device_CalibrateRefClock(rig.Handle(), 0, interval_s, count, write, &hz);
}

TEST_P(ExternalTiming, ReferenceClockShowsItsErrorAndIsKeptOnRequest) {
    rig_.Instrument().SetScene({.pulse_period_s = 0.5, .clock_error_ppm = 2.5});
    double measured_hz = 0;
    ASSERT_EQ(CalibrateRefClock(rig_, 0.5, 5, 0, measured_hz), RC_Ok);
    EXPECT_NEAR(measured_hz, 10'000'025, 0.05);
    EXPECT_EQ(Iqs(rig_).profile.RefClockFreq, 10e6);

    ASSERT_EQ(CalibrateRefClock(rig_, 0.5, 3, 1, measured_hz), RC_Ok);
    rig_.Reopen();
    EXPECT_NEAR(Iqs(rig_).profile.RefClockFreq, 10'000'025, 0.1);

    // A wrong interval gives a clock that no open takes as it stands. It is told, but not kept.
    ASSERT_EQ(CalibrateRefClock(rig_, 1, 3, 0, measured_hz), RC_Ok);
    EXPECT_NEAR(measured_hz, 5'000'012.5, 0.05);
    measured_hz = 0;
    EXPECT_EQ(CalibrateRefClock(rig_, 1, 3, 1, measured_hz), RC_InvalidConfiguration);
    EXPECT_NEAR(measured_hz, 5'000'012.5, 0.05);
    EXPECT_NEAR(Iqs(rig_).profile.RefClockFreq, 10'000'025, 0.1);

    measured_hz = -1;
    for (const double interval_s : {0.5, 0.0, double{NAN}, double{INFINITY}, 5e-324}) {
        const std::uint64_t count = interval_s == 0.5 ? 1 : 5;
        EXPECT_EQ(CalibrateRefClock(rig_, interval_s, count, 1, measured_hz), RC_InvalidConfiguration)
            << interval_s;
    }
    EXPECT_EQ(measured_hz, -1);
    rig_.Reopen();
    EXPECT_NEAR(Iqs(rig_).profile.RefClockFreq, 10'000'025, 0.1);
}

TEST_P(ExternalTiming, AClockJustWithinTheRangeIsKeptAndOneJustBeyondIsNot) {
    double kept_hz = 10e6;
    for (const auto& [error_ppm, kept] :
         {std::pair{99.9, true}, {100.1, false}, {-99.9, true}, {-100.1, false}}) {
        rig_.Instrument().SetScene({.pulse_period_s = 0.5, .clock_error_ppm = error_ppm});
        double measured_hz = 0;
        EXPECT_EQ(CalibrateRefClock(rig_, 0.5, 3, 1, measured_hz), kept ? RC_Ok : RC_InvalidConfiguration);
        EXPECT_NEAR(measured_hz, 10e6 + 10 * error_ppm, 0.05) << error_ppm;
        if (kept) kept_hz = measured_hz;
        rig_.Reopen();
        EXPECT_NEAR(Iqs(rig_).profile.RefClockFreq, kept_hz, 0.001) << error_ppm;
    }
}

// Pulses stamped by hand, half a second apart at first: a clock of f Hz ticks 5 f times between two of them.
TEST_P(ExternalTiming, AClockAtEitherEndOfTheRangeIsKeptAndOneAHertzBeyondIsNot) {
    rig_.Instrument().SetScene({.pulse_period_s = 0.5});
    double kept_hz = 10e6;
    for (const auto& [clock_hz, kept] : {std::pair<std::uint64_t, bool>{10'001'000, true},
                                         {9'999'000, true},
                                         {10'001'001, false},
                                         {9'998'999, false}}) {
        const std::uint64_t step = 5 * clock_hz;
        Stamp(std::array<std::uint64_t, 3>{1000, 1000 + step, 1000 + 2 * step});
        double measured_hz = 0;
        EXPECT_EQ(CalibrateRefClock(rig_, 0.5, 3, 1, measured_hz), kept ? RC_Ok : RC_InvalidConfiguration);
        EXPECT_EQ(measured_hz, static_cast<double>(clock_hz));
        if (kept) kept_hz = static_cast<double>(clock_hz);
        rig_.Reopen();
        EXPECT_EQ(Iqs(rig_).profile.RefClockFreq, kept_hz) << clock_hz;
    }

    // A model that ticks at 125 MHz, 12.5 times the clock: 87,508,750 ticks in 0.7 s are a clock 100 ppm
    // fast, and 137,486,250 in 1.1 s one 100 ppm slow. Neither interval has an exact binary form and each
    // division rounds, yet each clock is the end of the range; a tick more or less is beyond it.
    OpenRig rig(GetParam(), kDecimatingModel);
    rig.Instrument().SetScene({.pulse_period_s = 0.7});
    constexpr double kTicksPerClockSecond = 12.5;
    for (const auto& [interval_s, step, kept] :
         {std::tuple<double, std::uint64_t, bool>{0.7, 87'508'750, true},
          {0.7, 87'508'751, false},
          {1.1, 137'486'250, true},
          {1.1, 137'486'249, false}}) {
        SCOPED_TRACE(step);
        StampPulses(rig, std::array<std::uint64_t, 2>{500, 500 + step});
        double measured_hz = 0;
        EXPECT_EQ(CalibrateRefClock(rig, interval_s, 2, 1, measured_hz),
                  kept ? RC_Ok : RC_InvalidConfiguration);
        const double clock_hz = static_cast<double>(step) / interval_s / kTicksPerClockSecond;
        if (kept) {
            kept_hz = interval_s < 1 ? 10'001'000 : 9'999'000;
            EXPECT_EQ(measured_hz, kept_hz);
        } else {
            // A tick is 1 / 8.75 Hz in 0.7 s, 1 / 13.75 Hz in 1.1 s.
            EXPECT_NEAR(measured_hz, clock_hz, 1e-6);
            EXPECT_TRUE(measured_hz > 10'001'000 || measured_hz < 9'999'000);
        }
        // The end itself is kept, not a value an ulp beyond, here and in the file.
        EXPECT_EQ(Iqs(rig).profile.RefClockFreq, kept_hz);
        rig.Reopen();
        EXPECT_EQ(Iqs(rig).profile.RefClockFreq, kept_hz);
    }
    // Without `write` the clock is told as that end too.
    StampPulses(rig, std::array<std::uint64_t, 2>{500, 500 + 87'508'750});
    double measured_hz = 0;
    ASSERT_EQ(CalibrateRefClock(rig, 0.7, 2, 0, measured_hz), RC_Ok);
    EXPECT_EQ(measured_hz, 10'001'000);
}

TEST_P(ExternalTiming, PulsesWhoseTimeStampsDoNotAdvanceGiveNoClock) {
    rig_.Instrument().SetScene({.pulse_period_s = 0.5});
    constexpr std::uint64_t kHalfTheCount = std::uint64_t{1} << 63;
    double measured_hz = -1;
    // Standing still at the second pulse or at the last, and running back, by a little or by half the count.
    for (const auto& stamps : {std::array<std::uint64_t, 3>{1000, 1000, 3000},
                               {1000, 2000, 2000},
                               {3000, 2000, 4000},
                               {1000, 0, 1},
                               {1000, 1000 + kHalfTheCount, 2000 + kHalfTheCount}}) {
        Stamp(stamps);
        EXPECT_EQ(CalibrateRefClock(rig_, 0.5, 3, 1, measured_hz), RC_PacketMismatch) << stamps[1];
        EXPECT_EQ(measured_hz, -1);
    }
    // A tick is a step: a clock far too slow, told but not kept. So is a step of one tick less than half the
    // count: a clock far too fast.
    Stamp(std::array<std::uint64_t, 3>{1000, 1001, 1002});
    EXPECT_EQ(CalibrateRefClock(rig_, 0.5, 3, 1, measured_hz), RC_InvalidConfiguration);
    EXPECT_GT(measured_hz, 0);
    EXPECT_LT(measured_hz, 1);
    Stamp(std::array{std::uint64_t{0}, kHalfTheCount - 1, kHalfTheCount});
    EXPECT_EQ(CalibrateRefClock(rig_, 0.5, 3, 1, measured_hz), RC_InvalidConfiguration);
    EXPECT_EQ(measured_hz, 0x1p63 / 10);
    rig_.Reopen();
    EXPECT_EQ(Iqs(rig_).profile.RefClockFreq, 10e6);
}

// The 64-bit time stamps wrap, after the second pulse or after the fourth, and the clock is exact all the
// same. Steps of just under half the count each add up to more than 64 bits hold.
TEST_P(ExternalTiming, PulsesWhoseTimeStampsWrapGiveTheClock) {
    rig_.Instrument().SetScene({.pulse_period_s = 0.5});
    constexpr std::uint64_t kStep = 50'000'000;  // of an exact clock
    for (const std::uint64_t wrap_after : {2, 4}) {
        std::array<std::uint64_t, 5> stamps{};
        for (std::uint64_t pulse = 0; pulse < stamps.size(); ++pulse) {
            // Unsigned arithmetic wraps: the stamp of pulse `wrap_after` is the first beyond the count.
            stamps[pulse] = (pulse - wrap_after) * kStep + kStep / 2;
        }
        Stamp(stamps);
        double measured_hz = 0;
        EXPECT_EQ(CalibrateRefClock(rig_, 0.5, 5, 1, measured_hz), RC_Ok) << wrap_after;
        EXPECT_EQ(measured_hz, 10e6) << wrap_after;
    }
    constexpr std::uint64_t kLongStep = (std::uint64_t{1} << 63) - 1;
    Stamp(std::array<std::uint64_t, 4>{0, kLongStep, 2 * kLongStep, 3 * kLongStep});
    double measured_hz = 0;
    EXPECT_EQ(CalibrateRefClock(rig_, 1, 4, 0, measured_hz), RC_Ok);
    EXPECT_EQ(measured_hz, static_cast<double>(kLongStep) / 10);
}

TEST_P(ExternalTiming, SyncWaitsForTheTenthReadAndNoLonger) {
    Iqs iqs(rig_);
    iqs.profile.SampleCount = 100;
    iqs.profile.BusTimeout = 1;
    EXPECT_EQ(::IQS_MultiDevice_WaitExternalSync(rig_.Handle(), &iqs.profile), RC_PacketTimeout);
    EXPECT_EQ(Sent<std::uint8_t>(rig_, 64), 0);
    EXPECT_EQ(Sent<std::uint64_t>(rig_, 88), 16242U);

    iqs.profile.BusTimeout = 2000;
    rig_.Instrument().SetScene({.pulse_period_s = 1});
    for (std::size_t packet = 0; packet < 9; ++packet) EditField(rig_, packet, kHeaderSyncField, 0U);
    EXPECT_EQ(::IQS_MultiDevice_WaitExternalSync(rig_.Handle(), &iqs.profile), RC_Ok);
    EXPECT_EQ(Sent<std::uint64_t>(rig_, 88), 100U);
}

VEXO_TEST_ON_BOTH_LINKS(ExternalTiming);

}  // namespace
}  // namespace vexo::test
