#include <gmock/gmock.h>

#include "tests/receive/swp/sweep_host.hpp"

namespace vexo::test {
namespace {

// The simulated instrument's strategy table: local oscillators by path, IFs by IF gain row.
constexpr std::array kOscillatorsHz{1.5e9, 3.4e9, 5.1e9};
constexpr std::array kIfsHz{150e6, 140e6};

struct Conversion {
    double first_hz, second_hz;
};

// Hops below 2.8 GHz take path 1 with the oscillator above the input and the IF below it; those from there to
// 4.5 GHz take path 2 with the oscillator below and the IF above.
Conversion ConversionOf(double hop_hz, std::size_t if_row) {
    if (hop_hz < 2.8e9) return {hop_hz + kOscillatorsHz[1], kOscillatorsHz[1] - kIfsHz.at(if_row)};
    return {hop_hz - kOscillatorsHz[2], kOscillatorsHz[2] + kIfsHz.at(if_row)};
}

TEST(SweepDebugInfo, TellsEachHopsOscillatorAndIfFromTheTables) {
    SweepHost host;
    host.profile.StartFreq = 2.6e9;
    host.profile.StopFreq = 3e9;
    host.profile.KeepHopDescriptors = 1;
    for (const std::uint8_t if_row : std::array<std::uint8_t, 2>{0, 1}) {
        host.profile.IFGainRow = if_row;
        ASSERT_EQ(host.Configure(), RC_Ok);
        ASSERT_EQ(host.ReadSweep().status, RC_Ok);
        ASSERT_GT(host.info.HopCount, 3U);

        for (std::uint32_t hop = 0; hop < host.info.HopCount; ++hop) {
            SCOPED_TRACE(testing::Message() << "IF row " << int{if_row} << ", hop " << hop);
            const double hop_hz = host.info.StartFreq + (hop + 0.5) * host.info.HopSpan;
            SWP_DebugInfo debug{};
            ASSERT_EQ(SWP_GetDebugInfo(host.rig.Handle(), hop_hz, &debug), RC_Ok);
            ASSERT_EQ(debug.HopIndex, hop);
            EXPECT_NEAR(debug.HopFreq, hop_hz, 1);

            const bool lower = hop_hz < 2.8e9;
            EXPECT_EQ(debug.Band, lower ? 2 : 3);
            EXPECT_EQ(debug.IFGainRow, if_row);
            EXPECT_EQ(debug.LOFreq, kOscillatorsHz[lower ? 1 : 2]);
            EXPECT_EQ(debug.IFFreq, kIfsHz.at(if_row));
            const Conversion expected = ConversionOf(hop_hz, if_row);
            EXPECT_NEAR(debug.FirstConversionFreq, expected.first_hz, 1);
            EXPECT_EQ(debug.SecondConversionFreq, expected.second_hz);
        }
    }
}

// A trimmed trace's slices are recut from the instrument's hops, so its last points can lie in a hop after
// the last slice. They are reported with the hop that measured them.
TEST(SweepDebugInfo, NamesTheInstrumentsHopOfATrimmedTrace) {
    SweepHost host;
    host.profile.StartFreq = 1.05e9;
    host.profile.StopFreq = 1.19e9;
    host.profile.SpanTrim = 1;
    host.profile.KeepHopDescriptors = 1;
    ASSERT_EQ(host.Configure(), RC_Ok);
    ASSERT_EQ(host.ReadSweep().status, RC_Ok);
    ASSERT_EQ(host.info.HopCount, 2U);

    const double last_point_hz = host.info.StartFreq + (host.info.TotalPoints - 1) * host.info.FreqStep;
    for (const double frequency_hz : {host.info.StartFreq, last_point_hz}) {
        SWP_DebugInfo debug{};
        ASSERT_EQ(SWP_GetDebugInfo(host.rig.Handle(), frequency_hz, &debug), RC_Ok);
        EXPECT_LE(std::abs(debug.HopFreq - frequency_hz), host.info.HopSpan / 2) << frequency_hz;
        EXPECT_EQ(debug.HopIndex, frequency_hz == last_point_hz ? 2U : 0U);
    }
}

}  // namespace
}  // namespace vexo::test
