/*
 * Tests the peak finder, the tone analysis and the correction table on small arrays, and then the
 * searches themselves on both links against the simulated instrument. There a full-span search
 * sweeps for the highest tone, adjusts the reference level, and measures the tone in an IQ
 * acquisition. The checks read the result, the command log and the profiles. A profile keeps what
 * a search changed in it, so a second search in one test starts from the reference level that the
 * first one left.
 */
#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "receive/meas/full_span_search.hpp"
#include "receive/meas/tone_analysis.hpp"
#include "simulator/files.hpp"
#include "simulator/protocol.hpp"
#include "tests/harness/packet_edits.hpp"
#include "tests/harness/signals.hpp"
#include "tests/harness/stream_hosts.hpp"

namespace vexo::test {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::FieldsAre;

constexpr sim::Tone kStrong{3'456'789'012.3, -23.4};
constexpr sim::Tone kWeak{987'654'321.0, -25};

// The levels come in two halves, so the finder must carry its start and its best from one Add to
// the next. With 351 to 651 kHz the start is 451 kHz, 49 away against 51. With 350 to 650 kHz both
// middle points are 50 away and the later is taken, so 550 kHz wins, ahead of the equal level
// after it.
TEST(TracePeak, IsTheFirstHighestFromThePointNearestTo500kHz) {
    constexpr std::array<float, 4> kLevels{0, -10, -20, -20};
    const auto peak_among = [&](std::array<double, 4> frequencies_hz) {
        PeakFinder finder;
        finder.Add(std::span(frequencies_hz).first(2), std::span(kLevels).first(2));
        finder.Add(std::span(frequencies_hz).last(2), std::span(kLevels).last(2));
        return finder.Peak().frequency_hz;
    };
    EXPECT_EQ(peak_among({500e3, 600e3, 700e3, 800e3}), 500e3);
    EXPECT_EQ(peak_among({351e3, 451e3, 551e3, 651e3}), 451e3);
    EXPECT_EQ(peak_among({350e3, 450e3, 550e3, 650e3}), 550e3);
    EXPECT_EQ(peak_among({200e3, 300e3, 400e3, 499e3}), 499e3);
}

// The first and last bins lack a neighbour on one side, so a tone near them is placed on the whole
// bin: 0.3 gives 0 and 65534.7 gives 65535. Elsewhere the fraction is kept.
TEST(ToneAnalysis, PlacesAToneBetweenBinsButNotAtEitherEnd) {
    for (const auto& [position, expected] :
         {std::pair{40000.3, 40000.3}, {123.6, 123.6}, {32768, 32768}, {0.3, 0}, {65534.7, 65535}}) {
        const auto values = IqTone<std::int16_t>(position / kToneSamples - 0.5, 30000, kToneSamples);
        EXPECT_NEAR(TonePosition(ToneBlock(values), FftBackend::Best()), expected, 0.01);
    }
}

TEST(ToneAnalysis, MeasuresFullScale) {
    const std::vector<std::int16_t> values(ToneBlock::extent, INT16_MIN);
    EXPECT_NEAR(TonePowerDbm(ToneBlock(values), 1 / 32768.0F), 13.01 + 3.0103, 1e-4);
}

// No power has no logarithm, so quiet samples read at the least magnitude a float holds.
TEST(ToneAnalysis, MeasuresQuietSamplesAtAFiniteFloor) {
    const std::vector<std::int16_t> values(ToneBlock::extent, 0);
    const double expected = 20 * std::log10(double{std::numeric_limits<float>::min()}) + 13.01;
    EXPECT_NEAR(TonePowerDbm(ToneBlock(values), 1), expected, 1e-6);
}

// A record holds low and high bounds of frequency, level and temperature, then the level and
// frequency offsets. Both records cover the first point and the earlier one wins. A point that no
// record covers comes back unchanged.
TEST(Correction, TakesTheFirstRecordWithLowBoundsExcluded) {
    const CorrectionTable table{
        .records = {{100, 200, -30, -20, -1, 25, 0.5, 1}, {0, 999, -99, 0, -9, 99, 0, 2}}};
    // Temperatures are in hundredths of a degree, cut to whole degrees towards zero: 2599 is 25
    // and -99 is 0, both within the first record. -100 is -1, its excluded low bound, so the
    // second applies.
    EXPECT_THAT(ApplyCorrection(table, {200, -20}, 2599), FieldsAre(201, -19.5));
    EXPECT_THAT(ApplyCorrection(table, {200, -20}, -99), FieldsAre(201, -19.5));
    EXPECT_THAT(ApplyCorrection(table, {100, -20}, 0), FieldsAre(102, -20));
    EXPECT_THAT(ApplyCorrection(table, {200, -30}, 0), FieldsAre(202, -30));
    EXPECT_THAT(ApplyCorrection(table, {200, -20}, -100), FieldsAre(202, -20));
    EXPECT_THAT(ApplyCorrection(table, {1000, -20}, 0), FieldsAre(1000, -20));
}

// A host's side of the searches.
struct Search {
    explicit Search(OpenRig& opened) : rig(opened) {
        EXPECT_EQ(::SWP_ProfileDeInit(rig.Handle(), &sweep), RC_Ok);
        EXPECT_EQ(::IQS_ProfileDeInit(rig.Handle(), &stream), RC_Ok);
        sweep.Window = WindowType_FlatTop;
        sweep.IndexReport = 1;
        rig.Instrument().SetScene({.tones = {kWeak, kStrong}});
    }

    std::int32_t FullSpan(std::uint32_t mode = MEAS_Mode_Plain) {
        rig.Log().Clear();
        return ::MEAS_FullSpanPeakSearch(rig.Handle(), mode, &sweep, &sweep_out, &stream, &stream_out,
                                         &found.frequency_hz, &found.level_dbm);
    }

    // Of the last full-span search, which ends with two configurations of the stream.
    std::size_t Sweeps() const {
        // The count is unsigned, so it would wrap after a search that ended with fewer than two
        // configurations.
        return rig.Log().Commands(sim::Command::Kind::kInstruction, sim::kConfigureRx).size() - 2;
    }

    Rig& rig;
    SWP_Profile sweep{};
    SWP_Profile sweep_out{};
    IQS_Profile stream{};
    IQS_Profile stream_out{};
    sim::Tone found;
};

auto Is(const sim::Tone& tone) {
    return FieldsAre(DoubleNear(tone.frequency_hz, 3), DoubleNear(tone.level_dbm, 0.1));
}

using PeakSearchTest = LinkTest;

TEST_P(PeakSearchTest, ReportsTheHighestPointOfASweep) {
    OpenRig rig(GetParam());
    Search search(rig);
    SWP_Profile& profile = search.sweep;
    profile.StartFreq = 0.9e9;
    profile.StopFreq = 1.1e9;
    double frequency = 0;
    float level = 0;
    const auto run = [&] {
        frequency = level = 0;
        return ::MEAS_PeakSearch(rig.Handle(), &profile, &profile, &frequency, &level);
    };
    EXPECT_EQ(run(), RC_Ok);
    EXPECT_NEAR(frequency, kWeak.frequency_hz, 1e6);
    EXPECT_NEAR(level, kWeak.level_dbm, 0.1);

    // A reference level of -30 is too low for the -25 dBm tone. The frequency is still reported,
    // but the level is 0.
    profile.RefLevel = -30;
    profile.SweepDetectorEnable = 1;
    profile.SweepDetector = SweepDetector_Rms;
    EXPECT_EQ(run(), RC_OverRange);
    EXPECT_NEAR(frequency, kWeak.frequency_hz, 1e6);
    EXPECT_EQ(level, 0);

    rig.Faults().Force({.status = 0x0107});
    EXPECT_EQ(run(), RC_StatusBit3Clear);
    EXPECT_EQ(frequency, 0);
}

TEST_P(PeakSearchTest, RangesDownToTheStrongerToneAndMeasuresIt) {
    OpenRig rig(GetParam());
    Search search(rig);
    ASSERT_EQ(search.FullSpan(), RC_Ok);
    EXPECT_THAT(search.found, Is(kStrong));
    EXPECT_EQ(search.Sweeps(), 2);
    // The first sweep finds the tone at -23.4 dBm and puts the reference level 10 dB above it, at
    // about -13.4, for the second.
    EXPECT_NEAR(search.sweep.RefLevel, kStrong.level_dbm + 10, 0.2);
    EXPECT_EQ(search.stream.RefLevel, 30);
    EXPECT_EQ(search.stream_out.Decimation, 64);
    EXPECT_GT(search.stream_out.RefLevel, 20);
}

TEST_P(PeakSearchTest, RangesUpOutOfAnOverRangeInAtMostTenPasses) {
    OpenRig rig(GetParam());
    Search search(rig);
    // Each over-range raises the level by 10 dB: -45, -35, then -25, which is enough for this
    // tone.
    search.sweep.RefLevel = -45;
    ASSERT_EQ(search.FullSpan(), RC_Ok);
    EXPECT_THAT(search.found, Is(kStrong));
    EXPECT_EQ(search.sweep.RefLevel, -25);

    // The profile still holds -25, so ten raises under the forced over-range end at 75. The result
    // is cleared to show that no tone is reported.
    search.found = {};
    rig.Faults().Force({.over_range = 1});
    EXPECT_EQ(search.FullSpan(), RC_OverRange);
    EXPECT_EQ(search.sweep.RefLevel, 75);
    EXPECT_THAT(search.found, FieldsAre(0, 0));
}

TEST_P(PeakSearchTest, RangesDownTwiceAtMostAlsoWithTheRmsDetector) {
    OpenRig rig(GetParam());
    Search search(rig);
    search.sweep.SweepDetectorEnable = 1;
    search.sweep.SweepDetector = SweepDetector_Rms;
    search.sweep.TracePoints = 100'000;
    SWP_TraceInfo info{};
    ASSERT_EQ(::SWP_Configuration(rig.Handle(), &search.sweep, &search.sweep_out, &info), RC_Ok);

    // The tone fades during the first sweep, but only after that has passed it.
    constexpr sim::Tone kFaded{kStrong.frequency_hz, -45};
    // HopCount - 1 is the last packet of the first sweep, counted from 0. That sweep therefore
    // sets the level for -23.4 dBm, the second sees -45 and lowers it to about -35, and no third
    // sweep follows.
    rig.Instrument().BeforePacket(info.HopCount - 1,
                                  [&](sim::Receiver& receiver) { receiver.SetScene({.tones = {kFaded}}); });
    ASSERT_EQ(search.FullSpan(), RC_Ok);
    EXPECT_EQ(search.Sweeps(), 2);
    EXPECT_NEAR(search.sweep.RefLevel, kFaded.level_dbm + 10, 2);
    EXPECT_THAT(search.found, Is(kFaded));
}

TEST_P(PeakSearchTest, SweepsBandByBandWhereTheyLeaveAGap) {
    OpenRig rig(GetParam(), kDefaultModel, {.hardware = {.band_gap = true}});
    Search search(rig);
    search.sweep.RefLevel = -35;
    ASSERT_EQ(search.FullSpan(), RC_Ok);
    EXPECT_THAT(search.found, Is(kStrong));
    // Two sweeps for each of five bands. The profile is left with the bounds of the last band,
    // although the tone found lies below them, at 3.46 GHz.
    EXPECT_EQ(search.Sweeps(), 2 * 5);
    EXPECT_THAT((std::array{search.sweep.StartFreq, search.sweep.StopFreq}), ElementsAre(4.4e9, 9.5e9));
}

TEST_P(PeakSearchTest, AllowsForTheHardwaresOwnDecimation) {
    OpenRig rig(GetParam(), kDecimatingModel);
    Search search(rig);
    ASSERT_EQ(search.FullSpan(), RC_Ok);
    EXPECT_THAT(search.found, Is(kStrong));
}

TEST_P(PeakSearchTest, RefusesAnAcquisitionThatCountsTooFewSamples) {
    OpenRig rig(GetParam());
    Search search(rig);
    const auto search_with_count = [&](std::uint64_t samples) {
        constexpr std::size_t kMorePacketsThanASearch = 20'000;
        rig.Faults().Clear();
        // The test does not know at which packet the sweeps end, so each number gets the edit, and
        // the edit leaves packets of other types as they are.
        for (std::size_t packet = 0; packet < kMorePacketsThanASearch; ++packet) {
            rig.Faults().EditPacket(packet, [=](sim::Bytes& bytes) {
                if (sim::Get<sim::PacketType>(bytes, kTypeField.offset) != sim::PacketType::kIq) return;
                SetField(bytes, kIqSamplesField, samples);
            });
        }
        return search.FullSpan();
    };
    EXPECT_EQ(search_with_count(0), RC_PacketMismatch);
    EXPECT_EQ(search_with_count(4096), RC_PacketMismatch);
}

// The tone's 65536 int16 pairs come in four packets of 16242 and a last one of 568.
TEST_P(PeakSearchTest, RefusesAShortPacketBeforeTheLast) {
    OpenRig rig(GetParam());
    Search search(rig);
    constexpr std::size_t kMorePacketsThanASearch = 20'000;
    // The copies of the lambda share this count, which a plain captured int would not allow.
    const auto iq_packets = std::make_shared<int>(0);
    for (std::size_t packet = 0; packet < kMorePacketsThanASearch; ++packet) {
        rig.Faults().EditPacket(packet, [=](sim::Bytes& bytes) {
            if (sim::Get<sim::PacketType>(bytes, kTypeField.offset) != sim::PacketType::kIq) return;
            // 568 pairs of 4 bytes are the right size for the last packet, but here they come
            // first.
            if (++*iq_packets == 1) SetField(bytes, kPayloadBytesField, std::uint32_t{568 * 4});
        });
    }
    EXPECT_EQ(search.FullSpan(), RC_PacketMismatch);
}

TEST_P(PeakSearchTest, AppliesTheCorrectionFileOnRequest) {
    // The file serves a whole model, so each run has one of its own.
    const bool usb = GetParam() == Link::kUsb;
    OpenRig rig(GetParam(), usb ? 20 : 21);
    const auto file = rig.CalFile("correct").replace_filename(usb ? "020_ff00aa00_correct.txt"
                                                                  : "021_ff00aa00_correct.txt");
    Search search(rig);

    // The record covers 3 to 4 GHz, -30 to 0 dBm and 20 to 30 degrees, so it applies to kStrong,
    // and it adds 1.5 dB and -70 Hz.
    sim::WriteFile(file,
                   "Clock\t10000002\nRecords\t1\n#Columns\n1 3000000000 4000000000 -30 0 20 30 1.5 -70\n");
    EXPECT_EQ(::MEAS_LoadFile_CorrectData(rig.Handle()), RC_Ok);
    std::filesystem::remove(file);
    ASSERT_EQ(search.FullSpan(MEAS_Mode_Corrected), RC_Ok);
    EXPECT_THAT(search.found, Is({kStrong.frequency_hz - 70, kStrong.level_dbm + 1.5}));
    EXPECT_EQ(search.sweep_out.RefClockFreq, 10'000'002);
    EXPECT_EQ(search.stream_out.RefClockFreq, 10'000'002);
    ASSERT_EQ(search.FullSpan(), RC_Ok);
    EXPECT_THAT(search.found, Is(kStrong));

    // Larger than any correction file, so refused unread; the offsets loaded before stay.
    sim::WriteFile(file, "Clock\t5\nRecords\t0\n");
    std::filesystem::resize_file(file, std::uintmax_t{2} << 30);
    EXPECT_EQ(::MEAS_LoadFile_CorrectData(rig.Handle()), RC_IFCalFileMissing);
    std::filesystem::remove(file);
    ASSERT_EQ(search.FullSpan(MEAS_Mode_Corrected), RC_Ok);
    EXPECT_THAT(search.found, Is({kStrong.frequency_hz - 70, kStrong.level_dbm + 1.5}));
    EXPECT_EQ(search.stream_out.RefClockFreq, 10'000'002);

    // A missing file gives the same code as the oversized one but drops the loaded offsets, so the
    // corrected search now reads like a plain one and the clock is back at 10 MHz.
    EXPECT_EQ(::MEAS_LoadFile_CorrectData(rig.Handle()), RC_IFCalFileMissing);
    ASSERT_EQ(search.FullSpan(MEAS_Mode_Corrected), RC_Ok);
    EXPECT_THAT(search.found, Is(kStrong));
    EXPECT_EQ(search.stream_out.RefClockFreq, 10e6);
}

VEXO_TEST_ON_BOTH_LINKS(PeakSearchTest);

}  // namespace
}  // namespace vexo::test
