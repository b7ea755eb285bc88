#include "transmit/sig/level_lookup.hpp"

#include <gtest/gtest.h>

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
