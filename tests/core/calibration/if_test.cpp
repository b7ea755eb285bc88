/*
 * Tests the IF calibration from its file to the corrected trace. Load parses a sample file whose
 * shape and values a test chooses; PlanIfDownload then picks and packs the tables for the device,
 * while DSP_IFCalibration applies the tables to a trace. The sample tables hold values that tell
 * them apart, so a ratio or factor reveals which table, row or index was used. Helpers reduce a
 * download or a correction to such numbers.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "core/calibration/if_correction.hpp"
#include "core/calibration/if_download.hpp"
#include "core/calibration/if_file.hpp"
#include "core/calibration/scanner.hpp"
#include "tests/core/calibration/sample_files.hpp"

namespace vexo::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

constexpr double kCentreHz = 5e9;

ReceiverCalibration Load(const IfFileShape& shape, IfCalOptions options = {}) {
    ReceiverCalibration calibration;
    ParseIfCalFile(IfFile(shape), options, calibration);
    return calibration;
}

// Joins three bytes, lowest first, into an unsigned number, so a negative entry reads as its
// 24-bit two's complement: -524,288 comes back as 0xF80000.
int PackedValue(const PackedIfTable& table, std::size_t point) {
    return table[3 * point] | table[3 * point + 1] << 8 | table[3 * point + 2] << 16;
}

// Each instruction with the last value of its table, which tells the sample file's tables apart.
std::vector<std::pair<int, double>> Download(const ReceiverCalibration& calibration,
                                             Temperature temperature) {
    std::vector<std::pair<int, double>> sent;
    for (const auto& [instruction, payload] : PlanIfDownload(calibration.ifa, temperature).transfers) {
        // Packing scales a table to its first value, so only the ratio of the last value to the
        // first can be recovered.
        sent.emplace_back(static_cast<int>(instruction),
                          1.0 * PackedValue(payload, 2047) / PackedValue(payload, 0));
    }
    return sent;
}

// The factor at an offset from the centre, and the flags.
std::pair<float, std::uint32_t> Flatten(const ReceiverCalibration& calibration, IfHop hop,
                                        double offset_mhz) {
    // The hop is a copy, so its centre can be set here and the cases need not give one.
    hop.centre_hz = kCentreHz;
    // The trace starts at 1, so what comes back is the factor itself.
    std::array trace{1.0F};
    const auto flags = DSP_IFCalibration(calibration, hop, std::array{kCentreHz + offset_mhz * 1e6}, trace);
    return {trace[0], flags};
}

TEST(IfFile, IsRefusedWholeWhenOutOfBoundsOrCutShort) {
    const std::string file = IfFile({.extended = 3});
    const std::string damaged[] = {
        IfFile({.tables_a = 9}),
        IfFile({.tables_b = 5}),
        IfFile({.extended = 1}),
        IfFile({.extended = 9}),
        IfFile({.points = 2047}),
        Replaced(file, "*Slopes\t2", "*Slopes\t9"),
        Replaced(file, "*Rows\t2", "*Rows\t5"),
        Replaced(file, "*TotalA\t4", "*TotalA\t102"),
        Replaced(file, "*HalfRate\t2048000000", "*HalfRate\t0"),
        Replaced(file, "*Points\t2048", "*Points\t4000000000"),
        file.substr(0, file.size() - std::string("4.5\t").size()),
    };
    ReceiverCalibration calibration;
    for (const std::string& text : damaged) {
        EXPECT_THROW(ParseIfCalFile(text, {}, calibration), CalFileError) << text.substr(0, 400);
    }
    // Eight tables are refused with old firmware, although the case above for the normal layout
    // uses nine.
    EXPECT_THROW(ParseIfCalFile(IfFile({.tables_a = 8}), {.old_firmware = true}, calibration), CalFileError);
    // The same object went through all the refusals, so a partly stored file would show here.
    EXPECT_EQ(calibration.gain_strategy.compensation_rows, 0);
    EXPECT_NO_THROW(ParseIfCalFile(WithCrLf(file), {}, calibration));
}

TEST(IfDownload, SendsTheNearestTemperaturesTablesInOrder) {
    EXPECT_THAT(Download(Load({}), 3000),
                ElementsAre(Pair(241, 2), Pair(242, 3), Pair(244, 10), Pair(245, 11)));
    // The step from 3000 to 3001 moves the choice to the other temperature, whose values end in
    // .5. Smoothing adds instruction 246, and without A tables 241 and 242 are not sent.
    EXPECT_THAT(Download(Load({.tables_a = 0, .tables_b = 4}, {.smooth_response = true}), 3001),
                ElementsAre(Pair(244, 10.5), Pair(245, 11.5), Pair(246, testing::DoubleNear(1, 0.01))));
    EXPECT_THAT(Download(Load({.tables_b = 0, .extended = 5}, {.smooth_response = true}), 0),
                ElementsAre(Pair(241, 2), Pair(242, 3), Pair(243, 4), Pair(248, 5), Pair(249, 6)));
    // With old firmware the values start at 1 instead of 2, and only 241 to 243 are sent although
    // the file has more tables.
    EXPECT_THAT(Download(Load({.tables_b = 0, .extended = 5}, {.old_firmware = true}), 0),
                ElementsAre(Pair(241, 1), Pair(242, 2), Pair(243, 3)));
    EXPECT_THAT(Download({}, 0), ElementsAre());
}

TEST(IfDownload, PacksRelativeToTheFirstValue) {
    // The first value, 3, maps to 2^19 = 524,288. Then 1 gives a third of that, cut to 174,762,
    // and 120 would give 40 times as much, so it stops at 0xFFFFFF. With the flag set the first
    // value maps to 2^16 and the 40 fits.
    const std::array<float, 2048> linear{3, 1, 120, -3};
    const PackedIfTable packed = Device_PackIFCalTable24(linear, false);
    EXPECT_EQ(PackedValue(packed, 0), 524'288);
    EXPECT_EQ(PackedValue(packed, 1), 174'762);
    EXPECT_EQ(PackedValue(packed, 2), 0xFFFFFF);
    EXPECT_EQ(PackedValue(packed, 3), 0xF80000);
    EXPECT_EQ(PackedValue(Device_PackIFCalTable24(linear, true), 2), 40 * 65'536);
    // A first value of zero gives a table of zeros, not a division by zero.
    EXPECT_EQ(Device_PackIFCalTable24(std::array<float, 2048>{}, false), PackedIfTable());
}

TEST(IfDownload, TheShiftCountsFromTheTableThatWasSent) {
    ReceiverCalibration calibration = Load({.extended = 2});
    // The shift depends on what the device holds, so the state of the plan has to be stored in the
    // calibration first.
    calibration.if_download = PlanIfDownload(calibration.ifa, 3400).state;
    EXPECT_EQ(IfTemperatureShift(calibration, 3999, 0), -2);
    EXPECT_EQ(IfTemperatureShift(calibration, 2500, 1), -10);
    EXPECT_EQ(IfTemperatureShift(calibration, 4500, 200), 4);
    EXPECT_EQ(IfTemperatureShift(Load({.tables_b = 0}), 9000, 0), 0);
    // Seen from the 3400 of the download, 4399 is 999 away and still fresh, while 2400 is 1000
    // away and stale.
    EXPECT_FALSE(calibration.if_download.IsStaleAt(4399));
    EXPECT_TRUE(calibration.if_download.IsStaleAt(2400));
}

TEST(IfDownload, AResponseIsInvertedInPlaceWithItsHalvesSwapped) {
    std::array<float, 2048> table{};
    // 6.0206 dB is a factor of 2. Inverted and scaled, this point becomes 1 and the others 2, and
    // swapping the halves moves it from 10 to 10 + 1024 = 1034.
    table[10] = 6.0206F;
    Device_GenerateLinearIFCalibration(table, table);
    for (std::size_t point = 0; point < table.size(); ++point) {
        ASSERT_NEAR(table[point], point == 1034 ? 1 : 2, 1e-5) << point;
    }
}

TEST(IfCorrection, SmoothingCoversOnlyTheInnerPartOfTheBand) {
    // A spike of 301 in ones, 100 points above the centre, and another 700 above it.
    const auto spikes = [](int, int, int point) { return point == 100 || point == 700 ? 301 : 1; };
    const ReceiverCalibration calibration = Load({.tables_a = 0, .value = spikes}, {.smooth_response = true});
    const IfHop wide{.state = {.Temperature = 2500}, .rbw_hz = 1.1e6};
    // The numbers fit a mean over 300 points: 299 ones and the 301 make 600 / 300 = 2. The centre
    // and point 100 are both 2, ratio 1; point 300 is too far from the spike, ratio 1 / 2; point
    // 700 is not smoothed, 301 / 2 = 150.5.
    EXPECT_NEAR(Flatten(calibration, wide, 100).first, 1, 1e-5);  // the centre is raised as much
    EXPECT_NEAR(Flatten(calibration, wide, 300).first, 0.5, 1e-5);
    EXPECT_NEAR(Flatten(calibration, wide, 700).first, 150.5, 1e-3);
    // At 1 MHz the smoothing is off, so the spike stands at its full 301.
    EXPECT_NEAR(Flatten(calibration, {.state = wide.state, .rbw_hz = 1e6}, 100).first, 301, 1e-3);

    const IfHop second_row{.state = {.Temperature = 2500, .GainCodeWord = 1 << 13}, .rbw_hz = 1.1e6};
    EXPECT_NEAR(Flatten(calibration, second_row, 100).first, 301, 1e-3);
}

TEST(IfCorrection, PicksTablesByPathRowAndTemperature) {
    const ReceiverCalibration plain = Load({});
    const ReceiverCalibration extended = Load({.extended = 4});
    const ReceiverCalibration old = Load({.extended = 4}, {.old_firmware = true});
    // The factor is the product of an A table's value (2, 3 or 5) and a B table's (10 or 11). Word
    // 0x300 leaves the A part at 1. Gain row 7 is beyond the two rows of the file and gets the 11
    // of the last. Old firmware ignores the upper bits, so 0x0200'0100 gives 3, as 0x100 does.
    const struct {
        const ReceiverCalibration& calibration;
        DeviceState state;
        float factor;
    } cases[] = {
        {plain, {.BandAndPathWord = 0x200}, 2 * 10},
        {plain, {.BandAndPathWord = 0x100}, 3 * 10},
        {plain, {.BandAndPathWord = 0x300}, 10},
        {plain, {.GainCodeWord = 7 << 13}, 2 * 11},
        {plain, {.Temperature = 3001}, 2.5 * 10.5},
        {extended, {.BandAndPathWord = 0x0200'0100}, 5 * 10},
        {extended, {.BandAndPathWord = 0x0300'0100}, 2 * 10},
        {old, {.BandAndPathWord = 0x0200'0100}, 3 * 10},
        {old, {.BandAndPathWord = 0x000}, 2 * 10},
    };
    for (const auto& [calibration, state, factor] : cases) {
        EXPECT_THAT(Flatten(calibration, {state}, 500), Pair(testing::FloatNear(factor, 1e-4F), 0U));
    }
}

TEST(IfCorrection, ShiftsMirrorsAndClampsTheIndex) {
    // A table's factor is 1 + (index - 1024) / 2000, so it gives the index away.
    const auto ramp = [](int, int, int point) { return 2000 + (point < 1024 ? point : point - 2048); };
    const ReceiverCalibration only_a = Load({.tables_b = 0, .value = ramp});
    const ReceiverCalibration only_b = Load({.tables_a = 0, .value = ramp});
    // One MHz is one index, rounded: 10.5 gives 1035, and -1024.4 still rounds to 0 while -1024.5
    // falls below and is clamped with flags. Mirroring takes 2047 - index, so 1034 becomes 1013.
    // The temperature shift of 2 is added after it, giving 1015.
    const struct {
        const ReceiverCalibration& calibration;
        IfHop hop;
        double offset_mhz;
        int index;
        std::uint32_t flags;
    } cases[] = {
        {only_a, {}, 0, 1024, 0},
        {only_a, {}, 10.5, 1035, 0},
        {only_a, {}, -1024.4, 0, 0},
        {only_a, {}, -1024.5, 0, 1 | 4},
        {only_a, {}, 1e30, 2047, 2 | 8},
        {only_a, {{.BandAndPathWord = 1 << 27}}, 10, 1013, 0},
        {only_a, {.state = {.ClockTerm1 = 4'096'000'000}, .offsets_decimated_if = true}, 0, 1024, 0},
        {only_a, {.state = {.ClockTerm1 = 2'048'000'000}, .offsets_decimated_if = true}, 700, 2047, 2},
        {only_a, {.offsets_decimated_if = true}, 0, 1434, 0},
        {only_b, {{.Temperature = 3000}}, 0, 1026, 0},
        {only_b, {{.Temperature = 3000, .BandAndPathWord = 1 << 29}}, 10, 1015, 0},
    };
    for (const auto& [calibration, hop, offset_mhz, index, flags] : cases) {
        const auto [factor, clamped] = Flatten(calibration, hop, offset_mhz);
        EXPECT_NEAR(1024 + (factor - 1) * 2000, index, 0.01);
        EXPECT_EQ(clamped, flags) << index;
    }

    // The flags of all points are combined, so one point above and one below the band set all
    // four, and the NaN between them does no harm.
    std::array trace{1.0F, 1.0F, 1.0F};
    EXPECT_EQ(DSP_IFCalibration(only_a, {}, std::array<double, 3>{2e9, NAN, -2e9}, trace), 15U);
    EXPECT_EQ(DSP_IFCalibration(only_a, {}, {}, {}), 0U);
    // Without a loaded calibration the trace is left as it is.
    EXPECT_EQ(Flatten({}, {}, 3).first, 1);
}

}  // namespace
}  // namespace vexo::test
