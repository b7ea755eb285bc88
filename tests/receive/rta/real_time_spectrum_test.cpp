/*
 * Tests the real-time spectrum mode against the simulated instrument. The first tests configure a
 * profile and compare the settings reported as applied, the frame's sizes and the bytes sent,
 * which must agree. Others edit the returned packets to see how lines are ordered, added up or
 * refused, or change the temperature to see when tables are sent. The last ones draw trigger
 * masks. A mask is drawn on the bins of the configured line, so Configure has to come before it.
 */
#include <array>
#include <cmath>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>

#include "simulator/receiver/cal_files.hpp"
#include "tests/harness/packet_edits.hpp"
#include "tests/harness/records.hpp"
#include "tests/harness/stream_hosts.hpp"

namespace vexo::test {
namespace {

using testing::ElementsAre;

using RealTimeSpectrum = ModeTest<Rta>;

// A bin of a 2048-point FFT at 100 MHz is 48828.125 Hz wide, and 1.976 of them make 96484.375 Hz.
constexpr double kFinestRbwHz = 100e6 * 1.976 / 2048;
constexpr std::uint8_t kFirstGroupBTable = 244;

// A second at 100 MHz holds 12207.03 lines of 8192 samples, cut to 12207, so the frame is slightly
// shorter than asked. At 36 lines to a packet they fill 339.08 packets, hence 340. The 1664 points
// of a line, 48828.125 Hz apart, make the span of 81.25 MHz.
TEST_F(RealTimeSpectrum, DefaultFrameIsOneSecondOfFourFftsToALine) {
    mode_.profile.FrameTime = 1;
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    const RTA_FrameInfo& info = mode_.info;
    EXPECT_DOUBLE_EQ(mode_.applied.RBW, kFinestRbwHz);
    EXPECT_DOUBLE_EQ(mode_.applied.VBW, 10 * kFinestRbwHz);
    EXPECT_DOUBLE_EQ(mode_.applied.FrameTime, 12207 * 8192 * kTickS);
    EXPECT_EQ(std::tuple(info.StartFreq, info.StopFreq), std::tuple(959.375e6, 1040.625e6));
    EXPECT_EQ(std::tuple(info.FFTTime, info.SamplesPerLine, info.LineTimeUnit),
              std::tuple(20.48e-6, 8192, 4e-8));
    EXPECT_DOUBLE_EQ(info.PacketTime, 36 * 8192 * kTickS);
    EXPECT_EQ(std::tuple(info.PacketsPerFrame, info.LinesPerPacket, info.SpectraPerPacket),
              std::tuple(340U, 36U, 36U));
    EXPECT_EQ(std::tuple(info.FFTSize, info.PointsPerLine, info.BitmapLevels),
              std::tuple(2048U, 1664U, 256U));
    EXPECT_EQ(std::tuple(info.BinsPerPacket, info.BytesPerPacket), std::tuple(73728U, 59904U));
    EXPECT_EQ(Sent<std::uint8_t>(rig_, 24), 0x60);
    EXPECT_EQ(Sent<std::uint64_t>(rig_, 88), 12207U * 8192);
}

TEST_F(RealTimeSpectrum, LinesFollowTheBandwidthTheTraceDetectorAndTheDecimation) {
    struct Case {
        std::uint32_t decimation;
        double rbw_hz;
        std::int32_t detector;
        std::uint32_t ratio;
        std::uint32_t fft_size, applied_ratio, code, points, read_bytes;
    };
    // A line has 1664 points for 2048-point FFTs and fewer in proportion for shorter ones. Three
    // times the finest bandwidth falls between 1024 and 512, so 512 is taken with 416 points, and
    // the ratio of 3 goes up to 4, which leaves 104. Detector 0 gives two points for each group,
    // so a ratio of 128 leaves 26. Ratios are held where a line would fall below 26 points, as
    // UINT32_MAX is at 64.
    constexpr Case kCases[] = {
        {1, 3 * kFinestRbwHz, 1, 3, 512, 4, 1, 104, 65536},
        {1, 1, 0, 1, 2048, 2, 6, 1664, 65536},
        {64, 10e6, 3, 9, 32, 1, 0, 26, 65536},
        {128, 1, 4, UINT32_MAX, 2048, 64, 4, 26, 32768},
        {512, 1, 5, 8, 2048, 1, 3, 1664, 8192},
        {4096, 1, 0, 1000, 2048, 128, 6, 26, 4096},
    };
    mode_.profile.RBWMode = RBWMode_Manual;
    mode_.profile.TraceDetectorEnable = 1;
    // With a frame time of 0 a packet holds one line, or two where a line has 26 one-byte codes,
    // since 52 bytes divide by four and 26 do not.
    mode_.profile.FrameTime = 0;
    for (const Case& each : kCases) {
        SCOPED_TRACE(&each - kCases);
        mode_.profile.Decimation = each.decimation;
        mode_.profile.RBW = each.rbw_hz;
        mode_.profile.TraceDetector = each.detector;
        mode_.profile.TraceRatio = each.ratio;
        ASSERT_EQ(mode_.Configure(), RC_Ok);
        EXPECT_EQ(std::tuple(mode_.info.FFTSize, mode_.applied.TraceRatio, mode_.info.PointsPerLine),
                  std::tuple(each.fft_size, each.applied_ratio, each.points));
        EXPECT_EQ(std::tuple(Sent<std::uint8_t>(rig_, 163), Sent<std::uint32_t>(rig_, 128)),
                  std::tuple(each.code, each.read_bytes));
        EXPECT_EQ(mode_.info.LinesPerPacket, each.points % 4 == 0 ? 1U : 2U);  // whole words
        EXPECT_EQ(mode_.Read(), RC_Ok);
    }
}

TEST_F(RealTimeSpectrum, FrameCountAndVideoAverageSetTheLine) {
    struct Case {
        std::uint32_t vbw_mode, detector;
        std::int32_t count_mode;
        int averaging, detector_code, average_count, frame_count;
    };
    // A tenth of the bandwidth averages 5.85 FFTs, and a millisecond holds 48.8.
    constexpr Case kCases[] = {{VBWMode_Tenfold, FrameDetector_Minimum, 5, 0, 5, 1, 50},
                               {VBWMode_Tenfold, FrameDetector_Last, 6, 0, 8, 1, 1},
                               {VBWMode_Tenth, FrameDetector_Average, 7, 2, 7, 6, 8},
                               {VBWMode_Tenth, FrameDetector_StrongestFrame, 7, 1, 3, 48, 1},
                               {VBWMode_Tenth, FrameDetector_PowerAverage, 3, 2, 3, 50, 1}};
    mode_.profile.FrameCountParam = 1e-3;
    // In mode 7 the time sets the count: averages of 6 FFTs go 8 to a line, and the strongest
    // frame is sought among 48, the whole FFTs in 48.8. Modes 3 and 5 give 50 here, and mode 6
    // gives 1.
    for (const Case& each : kCases) {
        SCOPED_TRACE(&each - kCases);
        mode_.profile.VBWMode = each.vbw_mode;
        mode_.profile.FrameDetector = each.detector;
        mode_.profile.FrameCountMode = each.count_mode;
        ASSERT_EQ(mode_.Configure(), RC_Ok);
        EXPECT_EQ(std::tuple(Sent<std::uint8_t>(rig_, 140), Sent<std::uint8_t>(rig_, 141),
                             Sent<std::uint16_t>(rig_, 142), Sent<std::uint16_t>(rig_, 144)),
                  std::tuple(each.averaging, each.detector_code, each.average_count, each.frame_count));
        // The FFTs of a line are the product of both counts: 6 * 8 and 48 * 1 each make 48, or
        // 98304 samples.
        EXPECT_EQ(mode_.info.SamplesPerLine, 2048 * each.average_count * each.frame_count);
    }
}

// A tenth of a second of 32-point FFTs is 312,500 of them, or 5 times 53,418 averages of 5.85, which the
// instrument cannot count in 16 bits. It holds the count at the most that it can, and every size says so.
TEST_F(RealTimeSpectrum, LongestLineHasTheMostFftsThatTheInstrumentCanCount) {
    mode_.profile.RBWMode = RBWMode_Manual;
    mode_.profile.RBW = 10e6;
    mode_.profile.FrameCountMode = 7;
    mode_.profile.FrameCountParam = 0.1;
    // The power average counts its FFTs in the first field, the others their averages in the second.
    for (const auto& [detector, held_at] :
         {std::pair(FrameDetector_PowerAverage, 142), {FrameDetector_Maximum, 144}}) {
        SCOPED_TRACE(detector);
        // Ten times the bandwidth leaves one FFT to an average, so for the maximum the field at
        // 144 counts the whole line.
        mode_.profile.VBWMode = detector == FrameDetector_PowerAverage ? VBWMode_Tenth : VBWMode_Tenfold;
        mode_.profile.FrameDetector = detector;
        ASSERT_EQ(mode_.Configure(), RC_Ok);
        ASSERT_EQ(mode_.info.FFTSize, 32U);
        EXPECT_EQ(Sent<std::uint16_t>(rig_, static_cast<std::size_t>(held_at)), 65535);
        // Widened before the product, since two uint16_t are multiplied as int, which 65535 *
        // 65535 would overflow.
        const std::uint64_t ffts =
            std::uint64_t{Sent<std::uint16_t>(rig_, 142)} * Sent<std::uint16_t>(rig_, 144);
        EXPECT_EQ(mode_.info.SamplesPerLine, static_cast<double>(ffts * 32));
        const std::uint64_t samples = Sent<std::uint64_t>(rig_, 88);
        EXPECT_EQ(samples % (ffts * 32), 0U);
        EXPECT_DOUBLE_EQ(mode_.applied.FrameTime, static_cast<double>(samples) * kTickS);
        EXPECT_EQ(mode_.Read(), RC_Ok);
    }
}

TEST(RealTimeSpan, IsNarrowerOnWideZeroIfModelsAtTheirDefaultDecimation) {
    OpenRig rig(Link::kEthernet, kZeroIfModel);
    Rta rta(rig);
    ASSERT_EQ(rta.Configure(), RC_Ok);
    EXPECT_EQ(rta.info.PointsPerLine, 1536U);
}

using RealTimeStart = LinkTest;

// The first group-B IF table, stop, configure and start, in the order sent.
std::vector<std::uint8_t> TableAndStart(Rig& rig) {
    std::vector<std::uint8_t> codes;
    for (const sim::Command& command : rig.Log().Commands()) {
        if (command.kind != sim::Command::Kind::kQuery &&
            IsAmong(command.code, {kFirstGroupBTable, sim::kStopRx, sim::kConfigureRx, sim::kStartRx})) {
            codes.push_back(command.code);
        }
    }
    return codes;
}

// As for the sweep: the open sent the tables for 25 degrees, and those for -5 are refused from the first of
// group B on. The spectrum starts all the same, and the tables are offered again 10 degrees on from -5. The
// slope word follows the tables chosen, whether sent or not: from -5 to 9.99 degrees those of group B for
// -15.
TEST_P(RealTimeStart, ARefusedIfDownloadStartsTheSpectrumAndWaitsForTheNextTenDegrees) {
    OpenRig rig(GetParam());
    Rta rta(rig);
    // In hundredths of a degree, the slope counts once for every ten degrees from the table's
    // temperature: -5 against -15 gives the slope itself, 5 gives twice that, and 15 against 35
    // gives minus twice.
    const auto slope_word = [&](int temperature, int group_b_temperature) {
        return (temperature - group_b_temperature) * rig.Instrument().Response().GroupBSlope(0) / 1000;
    };
    rig.Faults().RefuseInstruction(kFirstGroupBTable);

    // Still at 25 degrees, the bus is set for the mode and no table goes.
    ASSERT_EQ(rta.Configure(), RC_Ok);
    EXPECT_THAT(rig.Log().Commands(sim::Command::Kind::kTable, kFirstGroupBTable), testing::IsEmpty());

    // The order matters, since each step is judged by the temperature of the last offer. A second
    // start at -5 offers nothing, 4.99 is 9.99 degrees away and still too near, and 5 is far
    // enough.
    const struct {
        std::int16_t temperature;
        bool offered;
    } steps[] = {{-500, true}, {-500, false}, {499, false}, {500, true}};
    for (const auto& [temperature, offered] : steps) {
        SCOPED_TRACE(temperature);
        rig.Instrument().SetTemperature(temperature);
        rig.Log().Clear();
        ASSERT_EQ(rta.Configure(), RC_Ok);
        std::vector<std::uint8_t> sent{sim::kStopRx, sim::kConfigureRx, sim::kStartRx};
        if (offered) sent.insert(sent.begin(), kFirstGroupBTable);
        EXPECT_EQ(TableAndStart(rig), sent);
        EXPECT_EQ(Sent<std::int16_t>(rig, 176), slope_word(temperature, -1500));
        EXPECT_EQ(ReadPatiently(rta), RC_Ok);
    }

    // Taken at last, at 15 degrees: the warm tables, of group B for 35.
    rig.Faults().Clear();
    // Ten degrees on from the refused offer at 5, so the tables are due once more.
    rig.Instrument().SetTemperature(1500);
    rig.Log().Clear();
    ASSERT_EQ(rta.Configure(), RC_Ok);
    EXPECT_EQ(rig.Log().Commands(sim::Command::Kind::kTable, kFirstGroupBTable).size(), 1U);
    EXPECT_EQ(Sent<std::int16_t>(rig, 176), slope_word(1500, 3500));
}

VEXO_TEST_ON_BOTH_LINKS(RealTimeStart);

// Makes a packet hold `lines` lines of `points` codes that count up from 0.
void ShapePacket(Rig& rig, std::size_t packet, std::uint32_t points, std::uint32_t lines) {
    rig.Faults().EditPacket(packet, [=](sim::Bytes& bytes) {
        // The packet must have room for points * lines bytes after its header. A code is one byte,
        // so longer packets wrap from 255 to 0.
        std::iota(&bytes[sim::kHeaderBytes], &bytes[sim::kHeaderBytes + points * lines], 0);
        SetField(bytes, kPayloadBytesField, points * lines);
        SetField(bytes, kLineBinsField, points);
        SetField(bytes, kLinePeakCodeField, 100U);
        SetField(bytes, kLinePeakIndexField, 22U);
    });
}

TEST_F(RealTimeSpectrum, LinesComeInRisingFrequencyAndAddUpInTheBitmap) {
    // The fewest points that a line can have, and two lines to a packet.
    constexpr std::uint32_t kPoints = 26;
    mode_.profile.Decimation = 64;
    mode_.profile.RBWMode = RBWMode_Manual;
    mode_.profile.RBW = 10e6;
    mode_.profile.FrameTime = 0;
    for (std::size_t packet = 0; packet < 3; ++packet) ShapePacket(rig_, packet, kPoints, 2);
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    ASSERT_EQ(std::tuple(mode_.info.PointsPerLine, mode_.info.LinesPerPacket), std::tuple(kPoints, 2U));
    ASSERT_EQ(mode_.Read(), RC_Ok);
    ASSERT_EQ(mode_.Read(), RC_Ok);
    // The 52 codes of a packet differ, so each has a cell of its own at code * 26 + point. Two
    // reads of equal packets leave 2 in each, and the total of 104 rules out counts elsewhere.
    for (std::size_t i = 0; i < 2 * kPoints; ++i) {
        EXPECT_EQ(mode_.bitmap[mode_.spectrum[i] * kPoints + i % kPoints], 2);
    }
    EXPECT_EQ(std::accumulate(mode_.bitmap.begin(), mode_.bitmap.end(), 0), 4 * kPoints);

    std::vector<std::uint8_t> lines(2 * kPoints);
    ASSERT_EQ(
        RTA_GetRealTimeSpectrum_Raw(mode_.device, lines.data(), &mode_.plot, &mode_.trigger, &mode_.aux),
        RC_Ok);
    // Each line was sent from its centre up, and then its lower half.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t line = i / kPoints;
        // Each line of the output starts with the code sent at 13, and the one sent first lands at
        // point 13.
        EXPECT_EQ(lines[i], line * kPoints + (i % kPoints + kPoints / 2) % kPoints) << i;
    }
    EXPECT_EQ(mode_.aux.PeakIndex, 9U);  // point 22 of the first line was sent at 9
    EXPECT_FLOAT_EQ(mode_.aux.PeakLevel, 75 + mode_.plot.LevelOffset);
    EXPECT_EQ(mode_.plot.FrameIndex, 2U);
}

TEST_F(RealTimeSpectrum, RefusesPacketsOfAnotherShape) {
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    // The four packets have two points too many, a line too many, no points, and a cell width of
    // 0. The good one after them still has frame index 0, so refused packets do not move the frame
    // on.
    ShapePacket(rig_, 0, mode_.info.PointsPerLine + 2, 1);
    ShapePacket(rig_, 1, mode_.info.PointsPerLine, mode_.info.LinesPerPacket + 1);
    ShapePacket(rig_, 2, 0, 1);
    EditField(rig_, 3, kLineCellWidthField, 0U);
    for (int packet = 0; packet < 4; ++packet) EXPECT_EQ(mode_.Read(), RC_PacketMismatch) << packet;
    ASSERT_EQ(mode_.Read(), RC_Ok);
    EXPECT_EQ(mode_.plot.FrameIndex, 0U);
}

// An RF calibration that is far off at every fine point, with a compensation as large, puts the level of
// code 0 beyond what a float holds. Then every packet at that temperature is refused, not only the first,
// which worked the level out, and no read hands it over.
TEST_F(RealTimeSpectrum, ALevelOffsetThatIsNoNumberRefusesEveryPacketUntilItIsOne) {
    std::istringstream lines(sim::RfCalText(rig_.Instrument().Response()));
    std::string text;
    bool fine_values = false;
    for (std::string line; std::getline(lines, line);) {
        // Marks the fine sections, which run from a *FineValues line to a *CoarseValues line.
        // Headings and temperature lines within them keep their numbers.
        fine_values = (fine_values || line.starts_with("*FineValues")) && !line.starts_with("*CoarseValues");
        if (fine_values && !line.starts_with("*FineValues") && !line.starts_with("*Temperature")) {
            line = std::regex_replace(line, std::regex("-?[0-9][0-9.e+-]*"), "3e38");
        }
        text += line + "\n";
    }
    rig_.WriteCalFile("rfacal", text);
    rig_.Reopen();
    const std::array<double, 2> frequencies_hz{1e8, 6e9};
    // 3e38 fits in a float, which reaches about 3.4e38, so the file and the compensation can each
    // be held, while their sum of 6e38 becomes infinite.
    const std::array<float, 2> compensation_db{3e38F, 3e38F};
    ASSERT_EQ(
        Devcie_SetFreqResponseCompensation(mode_.device, 1, frequencies_hz.data(), compensation_db.data(), 2),
        RC_Ok);

    ASSERT_EQ(mode_.Configure(), RC_Ok);
    for (int packet = 0; packet < 3; ++packet) {
        // A marker: if it is still 7 after the read, the refused packet wrote no level offset.
        mode_.plot.LevelOffset = 7;
        EXPECT_EQ(mode_.Read(), RC_PacketMismatch) << packet;
        EXPECT_EQ(mode_.plot.LevelOffset, 7) << packet;
    }
    ASSERT_EQ(Devcie_SetFreqResponseCompensation(mode_.device, 0, nullptr, nullptr, 0), RC_Ok);
    // The level is worked out again without the compensation, and the calibration's 3e38 alone is
    // still finite.
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    ASSERT_EQ(mode_.Read(), RC_Ok);
    EXPECT_TRUE(std::isfinite(mode_.plot.LevelOffset));
    EXPECT_EQ(mode_.plot.FrameIndex, 0U);
}

class SpectrumMask : public RealTimeSpectrum {
protected:
    static constexpr std::size_t kBins = 1664;
    static constexpr double kStepHz = 81.25e6 / (kBins - 1);

    // Both lists must have the same length, since the count comes from the levels alone. The
    // outputs are zeroed first, so a 0 can show a point that the call did not write.
    std::int32_t Set(const std::vector<double>& frequencies_hz, const std::vector<float>& levels_dbm) {
        frequencies_hz_.assign(kBins, 0);
        levels_dbm_.assign(kBins, 0);
        return RTA_SpectrumMaskTrigger_SetMask(mode_.device, static_cast<std::uint32_t>(levels_dbm.size()),
                                               frequencies_hz.data(), levels_dbm.data(),
                                               frequencies_hz_.data(), levels_dbm_.data());
    }

    // The code that was sent for a bin, counted from the lowest frequency.
    int Code(std::size_t bin) { return rig_.Log().LastSent(sim::kMaskTable).at((bin + kBins / 2) % kBins); }

    std::vector<double> frequencies_hz_;
    std::vector<float> levels_dbm_;
};

TEST_F(SpectrumMask, SpansTheLineAndSaturates) {
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    ASSERT_EQ(mode_.Read(), RC_Ok);
    // Both points lie outside the line and move to its ends with their levels. Bin 800 therefore
    // gets -59.5 dBm, where a slope over the full 2 GHz would give about -50.4.
    ASSERT_EQ(Set({0, 2e9}, {-300, 200}), RC_Ok);
    EXPECT_EQ(std::tuple(frequencies_hz_.front(), frequencies_hz_.back()), std::tuple(959.375e6, 1040.625e6));
    EXPECT_FLOAT_EQ(levels_dbm_[800], -300 + 500.0F * 800 / 1663);
    EXPECT_EQ(Code(800), static_cast<int>((levels_dbm_[800] - mode_.plot.LevelOffset) / 0.75));
    EXPECT_EQ(std::tuple(Code(0), Code(kBins - 1)), std::tuple(0, 255));
}

TEST_F(SpectrumMask, PartialMaskLiesOnItsOwnBins) {
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    const double start_hz = mode_.info.StartFreq;
    // The points fall on bins 100 and 104, so five levels 7.5 dB apart are handed back, and the 0
    // after them is untouched.
    ASSERT_EQ(Set({start_hz + 99.5 * kStepHz, start_hz + 103.5 * kStepHz}, {-60, -30}), RC_Ok);
    EXPECT_THAT(std::vector(&levels_dbm_[0], &levels_dbm_[6]), ElementsAre(-60, -52.5, -45, -37.5, -30, 0));
    // Bins beyond the mask take the level of its nearer end. A code is 0.75 dB, so 7.5 dB is 10
    // codes, and comparing differences makes LevelOffset unnecessary.
    for (const auto& [bin, above_first] : {std::pair(100, 0), {101, 10}, {104, 40}, {1663, 40}}) {
        EXPECT_EQ(Code(bin) - Code(0), above_first) << bin;
    }
}

TEST_F(SpectrumMask, TriggersOnlyWhereTheSignalCrossesIt) {
    rig_.PlayTone(1.02e9, -30);
    mode_.profile.TriggerSource = TriggerSource_SpectrumMask;
    mode_.profile.BusTimeout = 150;
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    // Above 1.01 GHz the mask stays at its last level. The -30 dBm tone at 1.02 GHz is thus under
    // -20 at first, and over -40 once the levels are swapped, which takes effect without a second
    // Run.
    ASSERT_EQ(Set({1.009e9, 1.01e9}, {-40, -20}), RC_Ok);
    ASSERT_EQ(RTA_SpectrumMaskTrigger_Run(mode_.device), RC_Ok);
    EXPECT_EQ(mode_.Read(), RC_PacketTimeout);
    ASSERT_EQ(Set({1.009e9, 1.01e9}, {-20, -40}), RC_Ok);
    EXPECT_EQ(ReadPatiently(mode_), RC_Ok);
}

TEST_F(SpectrumMask, RefusesWhatItCannotDraw) {
    EXPECT_EQ(Set({1e9}, {0}), RC_InvalidConfiguration);
    ASSERT_EQ(mode_.Configure(), RC_Ok);
    EXPECT_EQ(Set({1e9}, {0}), RC_Ok);
    EXPECT_EQ(Set({1.01e9, 1e9}, {0, 0}), RC_InvalidConfiguration);
    // Called directly, so that the count of 0 comes with valid pointers, which the data of an
    // empty vector need not be.
    double frequency_hz = 1e9;
    float level_dbm = 0;
    EXPECT_EQ(RTA_SpectrumMaskTrigger_SetMask(mode_.device, 0, &frequency_hz, &level_dbm, &frequency_hz,
                                              &level_dbm),
              RC_InvalidConfiguration);
    EXPECT_EQ(Set({1e9, NAN}, {0, 0}), RC_InvalidConfiguration);
    for (const float level : {NAN, INFINITY, -INFINITY}) {
        EXPECT_EQ(Set({1e9, 1.001e9, 1.002e9}, {0, 0, level}), RC_InvalidConfiguration) << level;
    }
    // Setting a mask asks the device for its state, so one failed query ends the call with the bus
    // error.
    rig_.Faults().RefuseQuery(sim::kDeviceStateRegister, {.times = 1});
    EXPECT_EQ(Set({1e9}, {0}), RC_BusTransferFailed);
    // Once the device is configured for IQ, the spectrum line set up before no longer serves for a
    // mask.
    ASSERT_EQ(Iqs(rig_).Configure(), RC_Ok);
    EXPECT_EQ(Set({1e9}, {0}), RC_InvalidConfiguration);
}

}  // namespace
}  // namespace vexo::test
