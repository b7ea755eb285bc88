#include "transmit/sig/level_lookup.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace vexo::test {
namespace {

using Codes = std::array<std::uint8_t, 3>;

// Columns at 1, 2, 3 and 5 GHz; -20 and -10 dBm; 10, 30 and 35 degrees.
TxlCalData Table() {
    TxlCalData table{
        .frequency_count = 4,
        .segments = {{1'000'000'000, 1'000'000'000, 3, 3'000'000'000}, {5'000'000'000, 0, 1, 5'000'000'000}},
        .levels_dbm = {-20, -10},
        .temperatures = {1000, 3000, 3500}};
    for (const std::uint8_t warmth : Codes{0, 8, 12}) {
        auto& entries = table.entries.emplace_back();
        for (const std::uint8_t second : std::array<std::uint8_t, 2>{60, 20}) {
            for (const int first : {40, 41, 42, 43}) {
                entries.push_back({.codes = {static_cast<std::uint8_t>(first - warmth), second, warmth, 1}});
            }
        }
    }
    table.entries[0][5].fine_db = 1.5F;
    table.entries[1][5].fine_db = 0.5F;
    return table;
}

TEST(LevelLookup, FollowsFrequencyLevelAndTemperature) {
    const struct {
        const char* what;
        double frequency_hz, level_dbm;
        Temperature temperature;
        Codes codes;
        double achieved_dbm;
    } cases[] = {
        {"on a calibration point", 1e9, -20, 3500, {28, 60, 12}, -20},
        {"the column below", 2.99e9, -20, 3500, {29, 60, 12}, -20},
        {"below the first column", 1e3, -20, 3500, {28, 60, 12}, -20},
        {"a segment of one point", 9e9, -20, 3500, {31, 60, 12}, -20},
        {"the level above, attenuated", 1e9, -19, 3500, {28 + 36, 20, 12}, -19},
        {"between two temperatures", 1e9, -20, 1500, {40 - 2, 60, 8}, -20},
        {"a wide slope is extended", 1e9, -20, -1000, {40 + 8, 60, 8}, -20},
        {"a narrow one is not", 1e9, -20, 6000, {32 - 4, 60, 12}, -20},
        {"the mean fine correction", 2e9, -10, 1000, {41 + 4, 20, 8}, -10},
        {"out of attenuation", 1e9, -88, 3500, {127, 60, 12}, -88 + (300 - 127) / 4.0},
        {"out of power", 1e9, 0, 3500, {0, 20, 12}, -3},
    };
    for (const auto& each : cases) {
        const LevelSetting setting =
            SIG_LookupTxLevelCalibration(Table(), {}, each.frequency_hz, each.level_dbm, each.temperature);
        EXPECT_EQ(setting.codes.attenuators, each.codes) << each.what;
        EXPECT_EQ(setting.achieved_dbm, each.achieved_dbm) << each.what;
    }
}

// One level at one temperature, over `segments`: each point's second and third codes give its index.
TxlCalData Numbered(std::vector<TxFreqSegment> segments) {
    TxlCalData table{.segments = std::move(segments), .levels_dbm = {0}, .temperatures = {2500}};
    for (const TxFreqSegment& segment : table.segments)
        table.frequency_count += static_cast<std::size_t>(segment.points);
    auto& entries = table.entries.emplace_back();
    for (std::size_t point = 0; point < table.frequency_count; ++point) {
        entries.push_back({.codes = {0, static_cast<std::uint8_t>(point % 100),
                                     static_cast<std::uint8_t>(point / 100), 0}});
    }
    return table;
}

// Between two segments the lookup takes the point at or below, as it does inside one: the last of the
// segment below, not a point that its steps would reach in the next segment's columns or past the table.
TEST(LevelLookup, BetweenSegmentsTheLastPointOfTheLowerOneServes) {
    const TxlCalData steps_change =
        Numbered({{1'000'000, 1'000'000, 100, 100'000'000}, {110'000'000, 10'000'000, 590, 6'000'000'000}});
    const TxlCalData gap_wider_than_the_rest = Numbered(
        {{1'000'000'000, 100'000'000, 5, 1'400'000'000}, {2'000'000'000, 500'000'000, 4, 3'500'000'000}});
    // A segment of no points has none at or below a carrier in it, so the one below serves there too.
    const TxlCalData empty_between = Numbered({{1'000'000'000, 1'000'000'000, 3, 3'000'000'000},
                                               {4'000'000'000, 1'000'000'000, 0, 4'000'000'000},
                                               {5'000'000'000, 1'000'000'000, 2, 6'000'000'000}});
    const struct {
        const char* what;
        const TxlCalData& table;
        double frequency_hz;
        std::size_t point;
    } cases[] = {
        {"below the first point", steps_change, 0.2e6, 0},
        {"inside a segment", steps_change, 50.5e6, 49},
        {"at a segment's last point", steps_change, 100e6, 99},
        {"just past it", steps_change, 100.5e6, 99},
        {"between segments", steps_change, 105e6, 99},
        {"a step short of the next", steps_change, 109e6, 99},
        {"just below the next", steps_change, 109.999e6, 99},
        {"at the next segment's start", steps_change, 110e6, 100},
        {"inside the next", steps_change, 125e6, 101},
        {"at the last point", steps_change, 6e9, 689},
        {"beyond the last", steps_change, 7e9, 689},
        {"a gap that the steps would cross", gap_wider_than_the_rest, 1.9e9, 4},
        {"after that gap", gap_wider_than_the_rest, 2e9, 5},
        {"the point before the end", gap_wider_than_the_rest, 3.4e9, 7},
        {"in a segment of no points", empty_between, 4.5e9, 2},
        {"past a segment of no points", empty_between, 5e9, 3},
    };
    for (const auto& each : cases) {
        const LevelSetting setting = SIG_LookupTxLevelCalibration(each.table, {}, each.frequency_hz, 0, 2500);
        EXPECT_EQ(setting.codes.attenuators, (Codes{0, static_cast<std::uint8_t>(each.point % 100),
                                                    static_cast<std::uint8_t>(each.point / 100)}))
            << each.what;
        EXPECT_EQ(setting.achieved_dbm, 0) << each.what;
    }
}

TEST(LevelLookup, AWidebandModelPassesOnWhatAnAttenuatorCannotHold) {
    const LevelSetting setting = SIG_LookupTxLevelCalibration(Table(), {.wideband = true}, 1e9, -88, 3500);
    EXPECT_EQ(setting.codes.attenuators, (Codes{127, 127, 300 + 60 - 254}));
    EXPECT_EQ(setting.achieved_dbm, -88 + 12 / 4.0);  // the table's own third code is not kept
}

TEST(LevelLookup, TheBuiltInTableServesFromItsOneStoredLevel) {
    const LevelSetting setting = SIG_LookupTxLevelCalibration(BuiltInTxLevels(), {}, 2e9, -12, 2500);
    EXPECT_EQ(setting.codes.attenuators, (Codes{50 - 32, 10, 10}));
    EXPECT_EQ(setting.codes.switches, 3);
    EXPECT_EQ(setting.achieved_dbm, -12);
}

}  // namespace
}  // namespace vexo::test
