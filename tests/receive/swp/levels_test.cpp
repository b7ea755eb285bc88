// A tone at the connector against what the sweep reads, through the simulator's uneven response.

#include <algorithm>
#include <complex>
#include <numeric>
#include <set>
#include <sstream>
#include <string>

#include "tests/receive/swp/sweep_host.hpp"

namespace vexo::test {
namespace {

// Level of the tone in the tests below. It is well above the -70 that the spur test uses as its
// limit, so a tone that is lost or wrongly scaled stands out.
constexpr double kToneDbm = -23;

// The three ways a sweep is measured here: spectra computed in the instrument, spectra computed by
// the library on the host, and the fine step policy. Failure traces print the path as its number,
// 0 to 2 in this order.
enum class Path { kInstrumentFft, kHostFft, kFineStep };
constexpr std::array kPaths{Path::kInstrumentFft, Path::kHostFft, Path::kFineStep};

// Several hops on each path, with points a little more than an RBW apart.
void Measure(SweepHost& host, Path path, double centre_hz) {
    // The fine range is a thousandth of the wide one: 200 kHz in 81 points is about 2.5 kHz a
    // point for an RBW of 2 kHz. The wide paths spread 200 MHz over 800 points, 250 kHz each for
    // an RBW of 200 kHz. Tests that offset a tone or spur from the centre must scale the offset by
    // path too, or it falls outside the fine range.
    if (path == Path::kFineStep) {
        // The policy and point count are set after this call, so that they hold whatever it puts
        // in the profile. Callers do likewise: they change dividers, detectors or point counts
        // after Measure and before Configure.
        host.MeasurePeaks(centre_hz - 100e3, centre_hz + 100e3, 2e3, FFTStrategy_Auto);
        host.profile.PointsPolicy = PointsPolicy_FineStep;
        host.profile.TracePoints = 81;
    } else {
        host.MeasurePeaks(centre_hz - 100e6, centre_hz + 100e6, 200e3,
                          path == Path::kHostFft ? FFTStrategy_HostSmall : FFTStrategy_Instrument);
        host.profile.TracePoints = 800;
    }
}

using SweepLevels = LinkTest;

// Also from firmware that reports each hop's width in whole hertz, to which the hops are held.
TEST_P(SweepLevels, AToneReadsTrueOnEveryPathWithEveryDivider) {
    for (const std::uint32_t mcu_version : {RigOptions{}.mcu_version, 0x3719U}) {
        // One host serves all nine combinations of path and divider, so the profile carries over
        // from one to the next. Fields that a case depends on have to be set again each time.
        SweepHost host(GetParam(), kDefaultModel, {.mcu_version = mcu_version});
        for (const Path path : kPaths) {
            for (const std::uint32_t divider : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message()
                             << "firmware " << std::hex << mcu_version << std::dec << ", path "
                             << static_cast<int>(path) << ", divider " << divider);
                // An odd offset keeps the tone away from the centre of the range and from round
                // frequencies. Both offsets stay inside their range: 31 kHz of the 100 kHz above
                // the centre, and 31 MHz of the 100 MHz.
                const double tone_hz = 2e9 + (path == Path::kFineStep ? 31'234 : 31'234'567);
                host.rig.PlayTone(tone_hz, kToneDbm);
                Measure(host, path, 2e9);
                host.profile.BandwidthDivider = divider;
                ASSERT_EQ(host.Configure(), RC_Ok);
                // Just the first path has the instrument compute the spectra. The fine step, which
                // asks for the automatic strategy, must end up on the host as well.
                EXPECT_EQ(host.info.DeviceFFT, path == Path::kInstrumentFft);

                const Trace trace = host.ReadSweep();
                host.ExpectTone(trace, tone_hz, kToneDbm);
                // The peak reported beside the trace has to agree with the trace itself, in its
                // place and in its level.
                EXPECT_EQ(trace.aux.PeakIndex, trace.PeakIndex());
                EXPECT_NEAR(trace.aux.PeakLevel, trace.PeakLevel(), 1e-4);
                EXPECT_TRUE(std::ranges::is_sorted(trace.frequencies));
            }
        }
    }
}

// Each sweep has to read the tone at its true level while the instrument's temperature changes
// under a running configuration. A correction worked out once at Configure and then kept would
// fail after the step.
TEST_P(SweepLevels, TheCorrectionFollowsATemperatureStep) {
    SweepHost host(GetParam());
    for (const Path path : kPaths) {
        SCOPED_TRACE(static_cast<int>(path));
        // The path before left the instrument at 3400, so the starting temperature is restored
        // before configuring.
        host.rig.Instrument().SetTemperature(2500);
        host.rig.PlayTone(3.7e9, kToneDbm);
        Measure(host, path, 3.7e9);
        ASSERT_EQ(host.Configure(), RC_Ok);
        // The step is counted in packets, in terms of the sweep's hops, so it can be set up only
        // once Configure has filled in HopCount. At 2 * HopCount it comes after the first packets
        // and not at the start.
        host.rig.Instrument().BeforePacket(2 * host.info.HopCount,
                                           [](sim::Receiver& receiver) { receiver.SetTemperature(3400); });
        for (int sweep = 0; sweep < 4; ++sweep) host.ExpectTone(host.ReadSweep(), 3.7e9, kToneDbm);
        // Shows that the step really took place. Without this check the four sweeps above could
        // pass at an unchanged temperature.
        EXPECT_EQ(host.ReadSweep().aux.Temperature, 3400);
    }
}

// An RF calibration without drift, whose every curve in every band is the same parabola over its points:
// the correction at a frequency is the straight line between the two points of its band's fine grid around
// it, or beyond the grid the line through its first or last two points.
class ParabolicRfCalibration {
public:
    // Value of a curve at its point 0, where the parabola has its lowest value.
    static constexpr double kBaseDb = -146;
    static constexpr double kRiseDb = 0.05;  // times the square of the point's number

    // Rewrites the simulator's own calibration text, keeping its layout and replacing the numbers
    // of the curves. Fine curves become the parabola and coarse ones zero, the same for each
    // temperature, so the correction no longer depends on temperature. It reopens the rig, so
    // build it before configuring the sweep.
    explicit ParabolicRfCalibration(OpenRig& rig) {
        std::istringstream lines(sim::RfCalText(rig.Instrument().Response()));
        std::string text;
        // The section tells how to treat a line without a key word. In kHead lines are copied as
        // they are, in kBands they are read for their grids, and in kFine and kCoarse they are
        // replaced.
        enum class Section { kHead, kBands, kFine, kCoarse } section = Section::kHead;
        for (std::string line; std::getline(lines, line);) {
            const std::vector<std::string> fields = Fields(line);
            // Ends the band table, so that the lines after it are not taken for bands.
            if (line.starts_with("*FinePoints")) section = Section::kHead;
            if (line.starts_with("*FineValues")) section = Section::kFine;
            if (line.starts_with("*CoarseValues")) section = Section::kCoarse;
            // Key word lines inside the value sections hold no curve and must pass through
            // unchanged. The line with *Corrections is not excluded, because it carries a curve
            // too.
            const bool is_curve = !line.starts_with("*FineValues") && !line.starts_with("*CoarseValues") &&
                                  !line.starts_with("*Temperature");
            if (section == Section::kBands) {
                // Bands are stored in the order of the table, so a band's number is its index in
                // grids_. Only the start, the step and the number of points are kept.
                grids_.push_back({std::stod(fields[1]), std::stod(fields[3]), std::stoul(fields[4])});
            } else if (section != Section::kHead && is_curve) {
                // The first curve of each temperature follows its key word on the same line.
                const std::size_t first = line.starts_with("*Corrections") ? 1 : 0;
                // Rebuilds the line from nothing or from its key word. The tab below goes in only
                // when something precedes the value, so a curve without a key word does not begin
                // with an empty field.
                line = first == 1 ? "*Corrections" : "";
                for (std::size_t field = first; field < fields.size(); ++field) {
                    if (!line.empty()) line += '\t';
                    // Subtracting first makes the first value point 0 whether or not a key word
                    // stands before it. The number of values stays as it was, so the curves still
                    // fit the grids.
                    line += std::to_string(section == Section::kFine ? ValueDb(field - first) : 0.0);
                }
            }
            // Tested after the line has been handled, so that parsing starts with the line below
            // the heading. Setting it with the other sections above would send the heading itself
            // to std::stod.
            if (line.starts_with("#Bands")) section = Section::kBands;
            text += line + "\n";
        }
        // The file has to be written before the rig is reopened, so that the reopened device can
        // work from the new values.
        rig.WriteCalFile("rfacal", text);
        rig.Reopen();
    }

    // Computes what the library should apply, independently of it. At place 2.5 the neighbours are
    // -145.8 and -145.55 dB, which gives -145.675.
    double CorrectionDb(std::size_t band, double frequency_hz) const {
        const Grid& grid = grids_.at(band);
        const double place = (frequency_hz - grid.start_hz) / grid.step_hz;
        // The clamp keeps the lower point and the one after it on the grid, while place itself is
        // not clamped. At place -1, lower is 0 and the result runs on down the first segment to
        // -146.05 dB. A grid needs at least two points, as points - 2 is unsigned.
        const double lower = std::clamp(std::floor(place), 0.0, static_cast<double>(grid.points - 2));
        const double lower_db = ValueDb(static_cast<std::size_t>(lower));
        return lower_db + (place - lower) * (ValueDb(static_cast<std::size_t>(lower) + 1) - lower_db);
    }

private:
    struct Grid {
        double start_hz;
        double step_hz;
        std::size_t points;
    };

    // Point 3 gives -146 + 0.05 * 9 = -145.55 dB. The curve bends, so interpolating between the
    // wrong pair of points gives a visibly different value, which a straight line would hide.
    static double ValueDb(std::size_t point) {
        return kBaseDb + kRiseDb * static_cast<double>(point * point);
    }

    // Splits at tabs. Two tabs in a row give an empty field, which keeps the later columns in
    // place, and an empty line gives no fields at all.
    static std::vector<std::string> Fields(const std::string& line) {
        std::vector<std::string> fields;
        std::istringstream stream(line);
        for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
        return fields;
    }

    std::vector<Grid> grids_;
};

// A raw hop's volts scale follows the RF correction at the hop's own tuning, in whichever band that lies.
// Everything else in it, the IF gain and the sample format, is the same for every hop.
TEST_P(SweepLevels, EachRawHopIsScaledAtItsOwnTuning) {
    SweepHost host(GetParam());
    // Reopens the rig, so it comes before the sweep is set up and configured.
    const ParabolicRfCalibration calibration(host.rig);
    // The range crosses the band edge at 1.2 GHz, so hops of two bands are compared in one sweep.
    host.MeasurePeaks(1e9, 2e9, 100e3, FFTStrategy_Auto);
    host.profile.TraceMode = TraceMode_RawSamples;
    ASSERT_EQ(host.Configure(), RC_Ok);
    ASSERT_GE(host.info.HopCount, 8U);

    Trace hop(host.info.HopPoints);
    // The record points into the vectors of hop, which must outlive it and hold HopPoints entries
    // each. No buffer is given for the samples, as only the scale is of interest.
    SWP_PartialRecord record{.Frequencies = hop.frequencies.data(), .Levels = hop.levels.data()};
    std::set<std::size_t> bands;
    double first_offset_db = NAN;  // of the scale from the correction, which every hop shares
    for (std::uint32_t index = 0; index < host.info.HopCount; ++index) {
        ASSERT_EQ(SWP_GetPartialSweep_PM1(host.rig.Handle(), &record), RC_Ok);
        ASSERT_EQ(record.HopIndex, index);
        // Hop index covers the range from index to index + 1 hop spans above the start, so its
        // tuning lies half a span further in.
        const double centre_hz = host.info.StartFreq + (index + 0.5) * host.info.HopSpan;
        // The band is in the low byte of the word, and the mask drops the rest.
        const std::size_t band = record.DeviceState.BandAndPathWord & 0xFF;
        bands.insert(band);
        // The factor is 20 because the scale is in volts. Subtracting the expected correction
        // leaves the part that is common to the hops, so its absolute value need not be known
        // here.
        const double offset_db =
            20 * std::log10(double{record.RawScale}) - calibration.CorrectionDb(band, centre_hz);
        if (index == 0) first_offset_db = offset_db;
        EXPECT_NEAR(offset_db, first_offset_db, 1e-3) << "hop " << index << " at " << centre_hz;
    }
    // Guards the premise of the test: both bands were really visited. The set has removed
    // duplicates and sorted the numbers.
    EXPECT_THAT(bands, testing::ElementsAre(1, 2));
}

VEXO_TEST_ON_BOTH_LINKS(SweepLevels);

TEST(SweepLevel, IsTrueOnBothSidesOfABandEdge) {
    SweepHost host;
    for (const Path path : kPaths) {
        // On the wide paths the range around the 60 MHz edge begins at -40 MHz, so this case also
        // asks for frequencies that do not exist. The tone below that edge is still at 19 MHz.
        for (const double edge_hz : {60e6, 1.2e9, 2.8e9, 4.5e9}) {
            for (const double side : {-1, 1}) {
                SCOPED_TRACE(testing::Message()
                             << static_cast<int>(path) << " at " << edge_hz << ", " << side);
                // 80 kHz of 100 and 41 MHz of 100 keep the tone inside the measured range, on the
                // chosen side of the edge.
                const double tone_hz = edge_hz + side * (path == Path::kFineStep ? 80e3 : 41e6);
                host.rig.PlayTone(tone_hz, kToneDbm);
                Measure(host, path, edge_hz);
                // Below each edge the sweep runs without a divider and above it with halves. Both
                // settings thus meet each edge, without running each of them on both sides.
                host.profile.BandwidthDivider = side < 0 ? BandwidthDivider_Off : BandwidthDivider_Halves;
                ASSERT_EQ(host.Configure(), RC_Ok);
                host.ExpectTone(host.ReadSweep(), tone_hz, kToneDbm);
            }
        }
    }
}

TEST(SweepLevel, IsTrueOnOtherModelsAndOldFirmware) {
    const std::vector<std::pair<std::uint16_t, RigOptions>> instruments{
        {23, {}},
        {33, {}},
        {56, {}},
        {92, {.hardware = {.if_board = sim::IfBoard::kExtended}}},
        {10, {.mcu_version = 0x370A, .fpga_version = 0x3702}}};
    for (const auto& [model, options] : instruments) {
        SweepHost host(Link::kEthernet, model, options);
        for (const Path path : kPaths) {
            SCOPED_TRACE(testing::Message() << "model " << model << ", path " << static_cast<int>(path));
            // 20 kHz above the centre, an offset small enough for the fine range of 100 kHz to
            // either side and valid on the wide paths as well.
            host.rig.PlayTone(3'300'020'000, kToneDbm);
            // Measure replaces this with the fine step policy on the last path.
            host.profile.PointsPolicy = PointsPolicy_Speed;
            Measure(host, path, 3.3e9);
            // Reads the tone with a row other than 0, so a level that is right only for the first
            // IF gain row fails.
            host.profile.IFGainRow = 1;
            ASSERT_EQ(host.Configure(), RC_Ok);
            host.ExpectTone(host.ReadSweep(), 3'300'020'000, kToneDbm);
        }
    }
}

TEST(SweepLevel, ASpurThatMovesWithTheTuningGoesUnderADivider) {
    SweepHost host;
    for (const Path path : kPaths) {
        // The spur's offset is scaled by path like the range, 11 kHz or 11 MHz. No tone is played,
        // so the peak of the trace tells whether the spur is in it.
        host.rig.Instrument().SetScene({.spur = {{path == Path::kFineStep ? 11e3 : 11e6, -40}}});
        for (const std::uint32_t divider : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path) << ", divider " << divider);
            Measure(host, path, 2e9);
            host.profile.BandwidthDivider = divider;
            ASSERT_EQ(host.Configure(), RC_Ok);
            const Trace trace = host.ReadSweep();
            ASSERT_EQ(trace.status, RC_Ok);
            // One comparison covers both directions. Without a divider the spur at -40 must show,
            // which proves that it is there at all, and with halves or quarters nothing may rise
            // above -70.
            EXPECT_EQ(trace.PeakLevel() > -70, divider == 0) << trace.PeakLevel();
        }
    }
}

TEST(SweepLevel, ASteadyToneSurvivesEveryFrameDetector) {
    SweepHost host;
    host.rig.PlayTone(2e9, kToneDbm);
    for (const Path path : kPaths) {
        // A steady tone looks the same in each frame, so it must come out at the same level
        // whichever way the frames are combined. Pairs are tested on their own below, as they
        // change the layout of the trace.
        for (const std::uint32_t detector : {0, 1, 2, 3, 4, 6}) {
            SCOPED_TRACE(testing::Message()
                         << "path " << static_cast<int>(path) << ", detector " << detector);
            Measure(host, path, 2e9);
            host.profile.FrameDetector = detector;
            host.profile.VBWMode = VBWMode_Equal;
            host.profile.SweepTimeMode = SweepTimeMode_Times2;
            ASSERT_EQ(host.Configure(), RC_Ok);
            host.ExpectTone(host.ReadSweep(), 2e9, kToneDbm);
        }
    }
}

TEST(SweepLevel, MaxMinPairsShareAFrequencyAndItsCorrection) {
    SweepHost host;
    host.rig.PlayTone(2.07e9, kToneDbm);
    for (const Path path : {Path::kInstrumentFft, Path::kHostFft}) {
        for (const std::uint32_t divider : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "path " << static_cast<int>(path) << ", divider " << divider);
            Measure(host, path, 2e9);
            host.profile.FrameDetector = FrameDetector_MaxMinPair;
            host.profile.SweepTimeMode = SweepTimeMode_Times4;
            host.profile.BandwidthDivider = divider;
            host.profile.IndexReport = 1;
            ASSERT_EQ(host.Configure(), RC_Ok);

            const Trace trace = host.ReadSweep();
            host.ExpectTone(trace, 2.07e9, kToneDbm);
            // Entries come in twos, the maximum first and the minimum second. The frequencies must
            // be exactly equal even with IndexReport on, and the order of the levels would break
            // if the two had different corrections.
            for (std::size_t entry = 0; entry < trace.levels.size(); entry += 2) {
                ASSERT_EQ(trace.frequencies[entry], trace.frequencies[entry + 1]);
                ASSERT_GE(trace.levels[entry], trace.levels[entry + 1]);
            }
        }
    }
}

TEST(SweepLevel, AFineStepDeliversTheMaximaOfMaxMinPairs) {
    SweepHost host;
    host.rig.PlayTone(2e9, kToneDbm);
    Measure(host, Path::kFineStep, 2e9);
    host.profile.FrameDetector = FrameDetector_MaxMinPair;
    // Replaces the 81 points from Measure. The 400 entries asked for would be 200 pairs, and as
    // only the maxima are delivered, 200 points remain.
    host.profile.TracePoints = 400;
    ASSERT_EQ(host.Configure(), RC_Ok);
    EXPECT_EQ(host.info.TotalPoints, 200U);
    host.ExpectTone(host.ReadSweep(), 2e9, kToneDbm);
}

// With IndexReport a point carries the frequency at which its value was found, not that of its
// cell. The tone must therefore be located to 100 kHz, although the points lie more than 5 MHz
// apart.
TEST(SweepLevel, IndexReportFindsAToneInsideAWideCell) {
    SweepHost host;
    host.rig.PlayTone(3.0123e9, kToneDbm);
    for (const std::uint32_t strategy : {FFTStrategy_Instrument, FFTStrategy_HostSmall}) {
        for (const std::uint32_t detector : {0, 2, 6}) {
            for (const std::uint32_t points : {1, 200}) {
                SCOPED_TRACE(testing::Message() << strategy << ", " << detector << ", " << points);
                host.MeasurePeaks(2e9, 4e9, 200e3, strategy);
                host.profile.SweepDetector = detector;
                host.profile.TracePoints = points;
                host.profile.PointsPolicy = PointsPolicy_Close;
                host.profile.IndexReport = 1;
                ASSERT_EQ(host.Configure(), RC_Ok);
                // Makes sure that the cells are wide enough to prove something. With 200 points
                // over 2 GHz a cell is about 10 MHz, a hundred times the tolerance below.
                ASSERT_GT(host.info.FreqStep, 5e6);

                const Trace trace = host.ReadSweep();
                ASSERT_EQ(trace.status, RC_Ok);
                // Each frequency may move within its cell but not past its neighbour's.
                EXPECT_TRUE(std::ranges::is_sorted(trace.frequencies));
                EXPECT_NEAR(trace.PeakFrequency(), 3.0123e9, 100e3);
            }
        }
    }
}

// The shortest frames have fewer samples, and the narrowest hops fewer bins, than the converter takes.
TEST(SweepLevel, IsTrueAtTheLimitsOfTheHostsFft) {
    SweepHost host(Link::kEthernet, kZeroIfModel);
    host.rig.PlayTone(2.03e9, kToneDbm);
    host.MeasurePeaks(1.9e9, 2.1e9, 10e6, FFTStrategy_HostSmall);
    host.profile.Window = WindowType_BlackmanNuttall;
    host.profile.IFGainRow = 1;
    ASSERT_EQ(host.Configure(), RC_Ok);
    // Confirms that the wide RBW of 10 MHz really leads to frames this short. The tolerances
    // below, 1 dB and 3 MHz, are stated here in place of ExpectTone and are loose to suit such an
    // RBW.
    ASSERT_LT(host.info.FrameSamples, 16U);
    const Trace trace = host.ReadSweep();
    EXPECT_NEAR(trace.PeakLevel(), kToneDbm, 1);
    EXPECT_NEAR(trace.PeakFrequency(), 2.03e9, 3e6);
}

TEST(SweepLevel, IsTrueWhereAFrameTakesSeveralPackets) {
    SweepHost host;
    host.rig.PlayTone(2.001e9, kToneDbm);
    host.MeasurePeaks(2e9, 2.01e9, 250, FFTStrategy_HostMedium);
    ASSERT_EQ(host.Configure(), RC_Ok);
    // At 8 bytes a sample, two 32-bit values, a frame must exceed 2 MiB, which is 262,144 samples.
    // If a change of the RBW rules made frames shorter, this would stop the test from passing
    // without its purpose.
    ASSERT_GT(host.info.FrameSamples * 8, 2U << 20);
    host.ExpectTone(host.ReadSweep(), 2.001e9, kToneDbm);
}

TEST(SweepLevel, RawSamplesComeWithTheirScale) {
    SweepHost host;
    host.rig.PlayTone(2e9, kToneDbm);
    // One span for each sample format: 60 MHz is expected to give 16-bit samples and 2 MHz 32-bit
    // ones.
    for (const double span_hz : {60e6, 2e6}) {
        host.MeasurePeaks(2e9 - span_hz / 2, 2e9 + span_hz / 2, 100e3, FFTStrategy_Auto);
        host.profile.TraceMode = TraceMode_RawSamples;
        ASSERT_EQ(host.Configure(), RC_Ok);
        const bool wide = host.info.SampleFormat == IQDataFormat_Int32;
        ASSERT_EQ(wide, span_hz < 10e6);

        Trace hop(host.info.HopPoints);
        // Only the vector of the format in use has a size, two values for each sample. The other
        // stays empty and adds nothing to the sum below, so no further case is needed there.
        std::vector<std::int16_t> narrow_values(wide ? 0 : 2 * host.info.FrameSamples);
        std::vector<std::int32_t> wide_values(wide ? 2 * host.info.FrameSamples : 0);
        SWP_PartialRecord record{.Frequencies = hop.frequencies.data(), .Levels = hop.levels.data()};
        record.RawSamples = wide ? static_cast<void*>(wide_values.data()) : narrow_values.data();
        // Reads on until a hop's peak comes within 1 dB of the tone, and leaves that hop's samples
        // in the buffer. If none does, it stops at the last hop, and the level check below then
        // fails.
        do {
            ASSERT_EQ(SWP_GetPartialSweep_PM1(host.rig.Handle(), &record), RC_Ok);
        } while (record.Aux.PeakLevel < kToneDbm - 1 && record.HopIndex + 1 < host.info.HopCount);

        const auto add_square = [](double sum, double value) { return sum + value * value; };
        const double squares = std::accumulate(narrow_values.begin(), narrow_values.end(), 0.0, add_square) +
                               std::accumulate(wide_values.begin(), wide_values.end(), 0.0, add_square);
        // The sum runs over both values of each sample but is divided by the number of samples,
        // which gives the mean of the squared magnitude and not of the single values.
        const double mean_square = squares / static_cast<double>(host.info.FrameSamples);
        // The scale is for the hop's own tuning, and knows nothing of the IF's ripple.
        EXPECT_NEAR(10 * std::log10(20 * mean_square * record.RawScale * record.RawScale), kToneDbm, 2);
    }
}

}  // namespace
}  // namespace vexo::test
