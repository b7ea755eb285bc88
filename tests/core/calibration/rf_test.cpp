#include <gmock/gmock.h>

#include <cmath>

#include "core/calibration/amplitude_tracking.hpp"
#include "core/calibration/gain_selection.hpp"
#include "core/calibration/if_file.hpp"
#include "core/calibration/rf_correction.hpp"
#include "core/calibration/rf_file.hpp"
#include "core/calibration/scanner.hpp"
#include "support/wire.hpp"
#include "tests/core/calibration/sample_files.hpp"
#include "tests/harness/allocations.hpp"

namespace vexo::test {
namespace {

using testing::FieldsAre;
using testing::FloatNear;
using testing::Pointwise;

constexpr std::uint32_t kDirectPath = 0x300;

ReceiverCalibration Receiver(const std::string& rf_file = RfFile()) {
    ReceiverCalibration calibration = ParseRfCalFile(rf_file);
    ParseIfCalFile(IfFile({.tables_a = 0, .tables_b = 0, .points = 0}), {}, calibration);
    return calibration;
}

DeviceState StateAt(double frequency_hz, std::uint32_t path_word, unsigned gain_state = 0,
                    unsigned step = 0) {
    return {.GainCodeWord = static_cast<std::uint16_t>(gain_state << 5 | step),
            .Frequency = static_cast<std::uint64_t>(frequency_hz),
            .BandAndPathWord = path_word};
}

TEST(RfFile, FillsTheStrategiesThatGoOnTheWire) {
    const ReceiverCalibration calibration = Receiver(WithCrLf(RfFile()));

    std::array<std::uint8_t, 1072> frequencies{2};
    const WireWriter frequency(frequencies);
    frequency(8, std::array<std::int64_t, 4>{0, 200'000'000, 200'000'000, 0x00000300'0000'02'01});
    frequency(
        40, std::array<std::int64_t, 4>{1'000'000'000, 7'000'000'000, 7'000'000'000, 0x01000000'0000'04'03});
    frequency(
        968, std::array<std::int64_t, 13>{1, 2, 3, 4, 5, 6, 7, 8'000'000'000, 11, 12, 13, 14, 2'048'000'000});
    EXPECT_EQ(Encode(calibration.freq_strategy), frequencies);

    std::array<std::uint8_t, 1884> gains{2, 2, 2, 2, 0, 0, 11, 21};
    const WireWriter gain(gains);
    gain(6 + 30, std::array<std::uint8_t, 2>{6, 11});
    gain(188, std::array{1.0F, 2.0F});
    gain(188 + 64, std::array{3.0F, 4.0F});
    gain(444, std::array{2.0F, 1.5F});
    gain(444 + 120, std::array{1.0F, 1.0F});
    gain(1164, std::array{10.0F, 20.0F});
    gain(1164 + 120, std::array{30.0F, 40.0F});
    EXPECT_EQ(Encode(calibration.gain_strategy), gains);
}

TEST(RfFile, IsRefusedWhenCutShortOrOutOfBounds) {
    const std::string file = RfFile();
    for (std::size_t length = 0; length < file.size(); ++length) {
        EXPECT_THROW(ParseRfCalFile(file.substr(0, length)), CalFileError) << length;
    }
    EXPECT_NO_THROW(ParseRfCalFile(file + "\n*anything at all"));

    const std::pair<const char*, const char*> damage[] = {
        {"*States\t2", "*States\t7"},    {"1 2\n0 1", "1 16\n0 1"},
        {"*Drift\t2", "*Drift\t51"},     {"*Fine\t7", "*Fine\t6"},
        {"1 2\n0 1", "1 2\n1 1"},        {"*FineValues\t15", "*FineValues\t4000000000"},
        {"10 12 16 18", "10 nan 16 18"}, {"100000000 3", "1 4000000000"},
    };
    for (const auto& [good, bad] : damage) {
        EXPECT_THROW(ParseRfCalFile(Replaced(file, good, bad)), CalFileError) << bad;
    }
}

TEST(GainSelection, FindsAStateForTheLevelOrRaisesIt) {
    // Lowest levels. State 0: -10 in band 0, and in band 1 -10 plus the IF gain. State 1: 25, and 30 plus it.
    const struct {
        RxGainRequest request;
        float level_db;
        std::uint32_t gain_code;
    } cases[] = {
        {{1e6, 1e8, -10}, -10, 0x00'01'00'00},
        {{1e6, 1e8, -12.5}, -9.5, 0x00'01'00'00},
        {{1e6, 2e8, -10}, -9, 0x00'01'00'01},
        {{2e9, 9e9, -10, 1, 1}, -6, 0x00'01'01'01},
        {{1e6, 1e8, 99}, 99, 0x00'01'00'00},
        {{1e6, 1e8, 24, 0, 0, GainPolicy_Last}, 24, 0x00'01'00'00},
        {{1e6, 1e8, 25, 0, 0, GainPolicy_Last}, 25, 0x01'00'00'00},
        {{1e6, 1e8, 0, 0, 0, GainPolicy_First, 1}, 25, 0x01'00'00'00},
        {{1e6, 1e8, -209, 255, 255}, -10, 0x00'01'00'00},
    };
    const ReceiverCalibration calibration = Receiver();
    RxGainResult result;
    for (const auto& [request, level_db, gain_code] : cases) {
        SCOPED_TRACE(request.level_db);
        ASSERT_EQ(Device_SelectRxGainState(calibration, request, result), RC_Ok);
        EXPECT_EQ(result.level_db, level_db);
        EXPECT_EQ(result.GainCode(), gain_code);
    }

    for (const RxGainRequest& request :
         {RxGainRequest{.level_db = -210}, {.level_db = NAN}, {.first_state = 2}}) {
        EXPECT_EQ(Device_SelectRxGainState(calibration, request, result), RC_NotSupported);
    }
    EXPECT_EQ(Device_SelectRxGainState({}, {}, result), RC_NotSupported);
    EXPECT_EQ(result.last_band, 255);
}

TEST(RfCorrection, FollowsFrequencyGainAndTemperature) {
    const struct {
        const char* name;
        DeviceState state;
        Temperature temperature;
        float expected_db;
    } cases[] = {
        {"on a point", StateAt(3e9, 1), 2000, 12},
        {"beyond 32 bits of offset", StateAt(6e9, 1), 2000, 17},
        {"in the first step, with drift", StateAt(2e9, 1), 4000, 11 + 4.0F / 3},
        {"half the drift", StateAt(7e9, 1), 3000, 18 + 1.5F},
        {"colder than any", StateAt(7e9, 1), -4000, 18},
        {"hotter than any", StateAt(7e9, 1), 9000, 18 + 3},
        // The first step rises by 2 dB over 2 GHz, and with the drift at 40 degrees by 2 + 2 / 3.
        {"below the grid", StateAt(0, 1), 2000, 10 - 1},
        {"below the grid, with drift", StateAt(0.5e9, 1), 4000, 11 - (2 + 2.0F / 3) / 4},
        {"at the start of the grid", StateAt(1e9, 1), 4000, 11},
        {"beyond the grid", StateAt(8e9, 1), 2000, 19},
        {"second step", StateAt(3e9, 1, 0, 1), 2000, 22},
        {"step beyond the tables", StateAt(3e9, 1, 0, 31), 2000, 22},
        {"state and band beyond the tables", StateAt(3e9, 255, 7), 2000, 32},
        {"a band that borrows the curve before", StateAt(1e8, 0, 1), 2000, 22},
    };
    const ReceiverCalibration calibration = Receiver();
    for (const auto& [name, state, temperature, expected_db] : cases) {
        EXPECT_NEAR(RfCorrectionDb(calibration, state, temperature), expected_db, 1e-5) << name;
    }
}

TEST(RfCorrection, AddsTheHostsCompensationAndBecomesAScale) {
    ReceiverCalibration calibration = Receiver();
    EXPECT_EQ(CompensatedRfCorrectionDb(calibration, StateAt(3e9, 1), 2000), 12);
    calibration.compensation = {{2e9, 4e9, 5e9}, {1, 2, -4}};
    EXPECT_FLOAT_EQ(CompensatedRfCorrectionDb(calibration, StateAt(1e9, 1), 2000), 10 + 1);
    EXPECT_FLOAT_EQ(CompensatedRfCorrectionDb(calibration, StateAt(3e9, 1), 2000), 12 + 1.5);
    EXPECT_FLOAT_EQ(CompensatedRfCorrectionDb(calibration, StateAt(7e9, 1), 2000), 18 - 4);

    EXPECT_NEAR(AmplitudeScale(-20), 0.1 * 255 * 0.21557895, 1e-4);
    EXPECT_FLOAT_EQ(SampleScale(std::sqrt(20.0F), 20), 0.1F);
}

TEST(RfCorrection, OfAHopHasEveryTermAndAllocatesNothingOnceWarm) {
    ReceiverCalibration calibration = Receiver();
    calibration.compensation = {{1e9, 5e9}, {0, 4}};
    const std::array frequencies_hz{2e9, 4e9, 6e9};
    std::array<float, 3> correction_db{};
    SweepHop hop{.state = StateAt(0, 1), .temperature = 2000, .span_hz = {2e9, 6e9}, .device_offset_db = 100};
    hop.state.GainCodeWord = 1 << 13;  // an IF gain of 3 dB at 20 degrees, 3.5 dB at 40

    HopCorrector corrector;
    EXPECT_THAT(corrector.Compute(calibration, hop, frequencies_hz, correction_db), FieldsAre(0, 0, 0));
    EXPECT_THAT(correction_db, Pointwise(FloatNear(1e-4F), {11 + 1 + 97, 14 + 3 + 97, 17 + 4 + 97}));

    hop.temperature = 4000;
    RfTemperatureChoice choice;
    const std::function<void()> recompute = [&] {
        CompensatedRfCorrectionDb(calibration, StateAt(4e9, 1), hop.temperature);
        choice = corrector.Compute(calibration, hop, frequencies_hz, correction_db);
    };
    EXPECT_EQ(CountAllocations(recompute), 0U);
    EXPECT_THAT(choice, FieldsAre(0, 1, 0));
    EXPECT_NEAR(correction_db[1], 14 + 2 + 3 + 96.5, 1e-4);

    hop.temperature = 4001;
    EXPECT_THAT(corrector.Compute(calibration, hop, frequencies_hz, correction_db), FieldsAre(1, 1, 0));
}

TEST(RfCorrection, OfADirectHopReachesIntoTheBandBefore) {
    const ReceiverCalibration calibration = Receiver();
    const std::array frequencies_hz{150e6, 600e6, 2e9};
    std::array<float, 3> correction_db{};
    SweepHop hop{.state = StateAt(0, kDirectPath | 1), .temperature = 2000, .span_hz = {150e6, 2e9}};

    HopCorrector().Compute(calibration, hop, frequencies_hz, correction_db);
    EXPECT_THAT(correction_db, Pointwise(FloatNear(1e-5F), {2.5F, 6.5F, 11.0F}));

    hop.state.BandAndPathWord = 1;  // a tuned path does not, and has 1 dB of IF gain
    HopCorrector().Compute(calibration, hop, frequencies_hz, correction_db);
    EXPECT_THAT(correction_db, Pointwise(FloatNear(1e-5F), {9, 9, 10}));
}

TEST(RfCorrection, CopesWithSparseFiles) {
    const auto one_band = [](const std::string& curves, const std::string& grids, const std::string& sets) {
        return "Sparse\n*States\t1\n*Bands\t1\n*\n1\n*\n" + curves +
               "\n*\n1\n*\n1\n*Base\t1\n*Drift\t0\n#\n0 0 9 " + grids + " 0 9 0 0 0\n*Fine\t9\n*Coarse\t9\n" +
               sets;
    };
    const std::string no_values = "*N\t0\n*T\t0\n*V\t\n*N\t0\n*T\t0\n*V\t\n";
    const std::string one_value = "*N\t1\n*T\t0\n*V\t7\n*N\t1\n*T\t0\n*V\t5\n";
    const std::pair<std::string, float> cases[] = {
        {"Empty\n*States\t0\n*Bands\t0\n*\n\n*\n\n*\n\n*\n*B\t0\n*D\t0\n#\n*F\t0\n*C\t0\n*N\t0\n*N\t0", 0},
        {one_band("1", "0 0 0 0", no_values), 0},
        {one_band("0", "3 4 0 2", no_values), 0},
        {one_band("1", "0 1 0 1", one_value), 7},
        {one_band("0", "3 4 9 2", one_value), 7},
    };
    for (const auto& [file, expected_db] : cases) {
        SCOPED_TRACE(file);
        const ReceiverCalibration calibration = ParseRfCalFile(file);
        const SweepHop hop{.state = StateAt(5, kDirectPath | 9, 7, 31), .span_hz = {-1e30, 1e30}};
        EXPECT_EQ(RfCorrectionDb(calibration, hop.state, 0), expected_db);

        std::array correction_db{NAN};
        HopCorrector().Compute(calibration, hop, std::array{5.0}, correction_db);
        EXPECT_EQ(correction_db[0], expected_db);
    }
}

TEST(AmplitudeTracking, AsksAtOnceAndThenBeyondHalfADegree) {
    AmplitudeTracking tracking;
    EXPECT_TRUE(tracking.Follow(0));
    EXPECT_FALSE(tracking.Follow(50));
    EXPECT_FALSE(tracking.Follow(-50));
    EXPECT_TRUE(tracking.Follow(51));
    EXPECT_EQ(tracking.StoredTemperature(), 51);
}

}  // namespace
}  // namespace vexo::test
