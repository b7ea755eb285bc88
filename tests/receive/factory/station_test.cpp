/*
 * Drives the calibration and test calls against a simulated instrument: IF gains, a fine frequency
 * reading, sweeps, the power detector, the frequency table and the opening call. The trace tests
 * play a tone, configure a mode, and look for the tone in as many points as the configuration
 * reported. StationTest works on a device that is already open, while StationOpenTest opens it
 * itself to see what the call reports.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <vector>

#include "simulator/protocol.hpp"
#include "tests/harness/records.hpp"
#include "tests/harness/stream_hosts.hpp"

namespace vexo::test {
namespace {

class StationTest : public OpenDeviceTest {
protected:
    // The highest point of the next trace.
    sim::Tone PeakOfTrace(std::uint32_t points) {
        // `points` has to be the count that the latest configuration reported, and above 0: the
        // call is given no array sizes, and an empty trace has no highest point.
        std::vector<double> frequencies(points);
        std::vector<float> levels(points);
        EXPECT_EQ(::CAL_GetFullTrace(rig_.Handle(), frequencies.data(), levels.data()), RC_Ok);
        const auto highest = std::ranges::max_element(levels);
        return {frequencies.at(highest - levels.begin()), *highest};
    }
};

TEST_P(StationTest, SeesTheUncorrectedStepBetweenTwoIfGains) {
    rig_.PlayTone(1.002e9, -30);
    // Configures afresh for its column, so the two calls below do not depend on their order, which
    // C++ leaves open in a subtraction. The tone stays the same, so the difference of 1 dB is the
    // gain step itself.
    const auto level_in_column = [&](std::uint8_t column) {
        std::uint32_t points = 0;
        EXPECT_EQ(::CAL_Configuration_IFGain(rig_.Handle(), 1e9, -10, column, 1, &points), RC_Ok);
        EXPECT_EQ(Sent<std::uint8_t>(rig_, 21), 1);
        EXPECT_EQ(Sent<std::uint8_t>(rig_, 22), column);
        return PeakOfTrace(points).level_dbm;
    };
    EXPECT_NEAR(level_in_column(3) - level_in_column(2), 1, 0.05);
}

TEST_P(StationTest, ResolvesAFrequencyToAFewHertz) {
    rig_.PlayTone(1e9 + 1234, -30);
    std::uint32_t points = 0;
    ASSERT_EQ(::CAL_Configuration_FreqPrecision(rig_.Handle(), 1e9, &points), RC_Ok);
    // The tone is 1234 Hz off the centre, so an answer of just the centre frequency would fail.
    EXPECT_NEAR(PeakOfTrace(points).frequency_hz, 1e9 + 1234, 5);
}

TEST_P(StationTest, SweepsByTraceAndByHop) {
    rig_.PlayTone(1.01e9, -30);
    CTest_SWPParams params{.StartFreq = 0.9e9,
                           .StopFreq = 1.2e9,
                           .RBW = 300e3,
                           .TracePoints = 1000,
                           .SweepDetector = SweepDetector_Maximum};
    std::uint32_t hop_points = 0;
    std::uint32_t points = 0;
    ASSERT_EQ(::CTest_SWP_Configuration(rig_.Handle(), &params, &hop_points, &points), RC_Ok);
    ASSERT_LT(hop_points, points);
    EXPECT_THAT(PeakOfTrace(points),
                testing::FieldsAre(testing::DoubleNear(1.01e9, 1e6), testing::DoubleNear(-30, 0.1)));

    std::vector<double> frequencies(hop_points);
    std::vector<float> levels(hop_points);
    // The full trace took a sweep to its end, so this read gets the first hop of the next one,
    // whose points reach from 0.9 GHz or below to beyond it.
    EXPECT_EQ(::CAL_GetPartialTrace(rig_.Handle(), frequencies.data(), levels.data()), RC_Ok);
    EXPECT_LE(frequencies.front(), 0.9e9);
    EXPECT_GT(frequencies.back(), 0.9e9);

    params.RBW = NAN;
    // Zeroed first, to show whether the refused call writes a count.
    points = 0;
    EXPECT_EQ(::CTest_SWP_Configuration(rig_.Handle(), &params, &points, &points), RC_InvalidConfiguration);
    EXPECT_EQ(points, 0);
}

TEST_P(StationTest, ReadsThePowerDetector) {
    rig_.PlayTone(1e9, -20);
    std::vector<float> power(4096);
    EXPECT_EQ(::CTest_DET_GetTrace(rig_.Handle(), power.data()), RC_InvalidConfiguration);

    std::uint32_t points = 0;
    ASSERT_EQ(::CTest_DET_Configuration(rig_.Handle(), 3456, &points), RC_Ok);
    ASSERT_EQ(points, power.size());
    // The 3456 given to the configuration arrives as the receive timeout in milliseconds.
    if (GetParam() == Link::kEthernet) {
        EXPECT_EQ(rig_.Instrument().CurrentSettings().rx_timeout_ms, 3456);
    }
    ASSERT_EQ(::DET_BusTriggerStart(rig_.Handle()), RC_Ok);
    EXPECT_EQ(::CTest_DET_GetTrace(rig_.Handle(), power.data()), RC_Ok);
    EXPECT_THAT(power, testing::Each(testing::Gt(1e6)));
}

TEST_P(StationTest, RewritesJustTheOscillatorAndIfFrequencies) {
    // Twelve 8-byte entries lie from here to byte 1063: eight from the first array passed, then
    // four from the second.
    constexpr std::size_t kFirstFrequency = 968;
    std::array<std::int64_t, 12> frequencies{};
    const auto update = [&] {
        EXPECT_EQ(::CAL_Update_IFFreq(rig_.Handle(), frequencies.data(), &frequencies[8]), RC_Ok);
        return rig_.Log().LastSent(sim::kFrequencyStrategyTable);
    };
    // The update with zeros gives the record to start from, and just the twelve entries are
    // patched, so a change elsewhere would show. The new values differ from one another and exceed
    // 32 bits, so swapped or shortened entries would show too.
    sim::Bytes expected = update();
    for (std::size_t entry = 0; entry < frequencies.size(); ++entry) {
        frequencies[entry] = 5'000'000'000 + static_cast<std::int64_t>(entry);
        sim::Put(expected, kFirstFrequency + 8 * entry, frequencies[entry]);
    }
    EXPECT_EQ(update(), expected);
}

VEXO_TEST_ON_BOTH_LINKS(StationTest);

using StationOpenTest = LinkTest;

TEST_P(StationOpenTest, TellsWhoTheInstrumentIsEvenIfTheOpenFails) {
    for (const std::int32_t result : {RC_Ok, RC_StrategyDownloadFailed}) {
        Rig rig(GetParam());
        // Refusing this table makes the open fail, yet `info` has to be filled in as after a good
        // one.
        if (result != RC_Ok) rig.Faults().RefuseInstruction(sim::kFrequencyStrategyTable);
        Cal_DeviceOpenInfo info{};
        EXPECT_EQ(::Cal_DeviceOpen(rig.Handle(), rig.Index(), &info), result);

        const sim::Identity& id = rig.Instrument().Id();
        EXPECT_THAT(info, testing::FieldsAre(id.uid, id.model, id.hardware_version, id.mcu_version,
                                             id.fpga_version, sim::kBusSpeed, sim::kBusVersion, 14116));
    }
}

VEXO_TEST_ON_USB(StationOpenTest);

}  // namespace
}  // namespace vexo::test
