#include <gmock/gmock.h>

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "tests/harness/allocations.hpp"
#include "tests/harness/packet_edits.hpp"
#include "tests/receive/swp/sweep_host.hpp"

namespace vexo::test {
namespace {

using testing::Contains;
using testing::DoubleNear;
using testing::Each;
using testing::ElementsAre;

constexpr double kToneHz = 1.1e9;
constexpr double kToneDbm = -20;
constexpr std::uint16_t kBit5Fault = sim::kHealthyStatus | 0x20;

// The first hop's tuning, which every packet of a sweep names, and the width of each hop.
constexpr PacketField kTuningField = InTrailer(0x24);
constexpr PacketField kHopWidthField = InTrailer(0x60);

// Three hops from 987.5 MHz, the tone in the second.
struct SweepReaders : testing::Test, SweepHost {
    SweepReaders() {
        rig.PlayTone(kToneHz, kToneDbm);
        MeasurePeaks(1e9, 1.2e9, 200e3, FFTStrategy_Instrument);
    }

    void OverRangeAt(std::size_t packet) { EditField<std::uint16_t>(rig, packet, kOverRangeField, 1); }
    void StatusFaultAt(std::size_t packet) { EditField(rig, packet, kStatusWordField, kBit5Fault); }
    void ToneFrom(std::size_t packet, double level_dbm) {
        rig.Instrument().BeforePacket(packet, [=](sim::Receiver& receiver) {
            receiver.SetScene({.tones = {{kToneHz, level_dbm}}});
        });
    }

    // Has the instrument send packets that the library then discards, as it does ahead of any answer.
    void Discard(std::size_t packets) {
        std::atomic<bool> made = false;
        rig.Instrument().BeforePacket(packets - 1, [&](sim::Receiver&) { made = true; });
        rig.Instrument().AllowPackets(packets);
        while (!made) std::this_thread::yield();
        DeviceState state;
        ASSERT_EQ(Device_QueryDeviceState_Realtime(rig.Handle(), &state), RC_Ok);
        rig.Instrument().AllowPackets(sim::kAlways);
    }
};

// The same three hops over either link.
struct SweepPackets : LinkTest, SweepHost {
    SweepPackets() : SweepHost(GetParam()) {
        rig.PlayTone(kToneHz, kToneDbm);
        MeasurePeaks(1e9, 1.2e9, 200e3, FFTStrategy_Instrument);
    }

    static void ExpectFinite(const Trace& trace) {
        EXPECT_THAT(trace.levels, Each(testing::Truly([](float level) { return std::isfinite(level); })));
    }

    // Around the tone, each hop one cell of two points that the instrument places.
    void AskForHopsOfOneCell(std::uint32_t detector) {
        MeasurePeaks(kToneHz - 1e6, kToneHz + 1e6, 200e3, FFTStrategy_Instrument);
        profile.SweepDetector = detector;
        profile.IndexReport = 1;
        profile.TracePoints = 2;
        ASSERT_EQ(Configure(), RC_Ok);
        ASSERT_EQ(info.HopPoints, 2U);
    }
};

// Firmware that is sent the hop step in whole hertz, and reports each hop's width. Later firmware is sent the
// number of hops, and leaves their width to the plan.
constexpr std::uint32_t kReportsWidths = 0x3719;
using SweepWidths = LinkTest;

TEST_P(SweepPackets, ASpectrumThatGivesNoLevelsIsRefused) {
    struct Edit {
        PacketEdit edit;
        bool of_normaliser;  // which no level has in it where the RF correction is bypassed
    };
    const std::vector<Edit> edits{
        {FieldEdit<std::uint32_t>(kNormaliserField, 0), true},
        {FieldEdit(kPeakValueField, NAN), false},
        {FieldEdit(InPayload(0), -1.0F), false},
        {FieldEdit(InPayload(4), INFINITY), false},
    };
    constexpr std::uint8_t kWithoutRfCorrection = 4;  // bit 2 alone
    for (const std::uint8_t bypass : std::array<std::uint8_t, 3>{0, 1, kWithoutRfCorrection}) {
        profile.CalibrationBypass = bypass;
        for (std::size_t number = 0; number < edits.size(); ++number) {
            SCOPED_TRACE(testing::Message() << "bypass " << int{bypass} << ", edit " << number);
            ASSERT_EQ(Configure(), RC_Ok);
            rig.Faults().EditPacket(0, edits[number].edit);
            const bool reads = bypass == kWithoutRfCorrection && edits[number].of_normaliser;
            const Trace hop = ReadHop();
            EXPECT_EQ(hop.status, reads ? RC_Ok : RC_PacketMismatch);
            if (reads) ExpectFinite(hop);

            // Nothing of the refused hop stays behind in its correction.
            const Trace sweep = ReadSweep();
            EXPECT_EQ(sweep.status, RC_Ok);
            ExpectFinite(sweep);
            if (bypass == 0) ExpectTone(sweep, kToneHz, kToneDbm);
        }
    }
}

// A hop's correction has the normaliser in it, and later sweeps reuse it. So a normaliser of 0 is refused
// only where a correction has to be worked out with it, or where the bypass adds it to the levels.
TEST_P(SweepPackets, ANormaliserOf0ReadsWithTheStoredCorrection) {
    struct Case {
        const char* name;
        std::uint8_t bypass;
        std::size_t first_packet;  // of the three hops with the normaliser of 0
        std::int32_t status;
    };
    // The first sweep works out every hop's correction, and the second hops 0 and 1 once more.
    for (const Case& with :
         {Case{"every correction stored", 0, 6, RC_Ok}, Case{"hop 0 still settling", 0, 3, RC_PacketMismatch},
          Case{"bypass", 1, 6, RC_PacketMismatch}}) {
        SCOPED_TRACE(with.name);
        profile.CalibrationBypass = with.bypass;
        ASSERT_EQ(Configure(), RC_Ok);
        ASSERT_EQ(info.HopCount, 3U);
        for (std::size_t packet = with.first_packet; packet < with.first_packet + 3; ++packet) {
            EditField<std::uint32_t>(rig, packet, kNormaliserField, 0);
        }
        const auto expect_true = [&](const Trace& sweep) {
            ASSERT_EQ(sweep.status, RC_Ok);
            ExpectFinite(sweep);
            if (with.bypass == 0) ExpectTone(sweep, kToneHz, kToneDbm);
        };
        for (std::size_t sweep = 0; sweep < with.first_packet / 3; ++sweep) expect_true(ReadSweep());
        const Trace sweep = ReadSweep();
        ASSERT_EQ(sweep.status, with.status);
        if (with.status == RC_Ok) {
            expect_true(sweep);
        } else {
            // The sweep ends at its first hop. Its other two are refused as well, and the next sweep reads
            // true.
            EXPECT_EQ(ReadHop().status, RC_PacketMismatch);
            EXPECT_EQ(ReadHop().status, RC_PacketMismatch);
            expect_true(ReadSweep());
        }
    }
}

// A correction worked out far beyond what is measured can come out infinite, and the hop is refused. That
// neither sticks to the hop's correction nor reaches the hold, so a correction that is finite again reads
// true.
TEST_P(SweepPackets, AHoldNeverKeepsAHopThatItsCorrectionMadeInfinite) {
    struct Case {
        std::uint32_t trace_mode;
        float below_db;  // of the compensation, and the opposite above: the slope between is infinite
    };
    for (const Case& with : {Case{TraceMode_MaxHold, -3e38F}, Case{TraceMode_MinHold, 3e38F}}) {
        SCOPED_TRACE(testing::Message() << "trace mode " << with.trace_mode);
        profile.TraceMode = with.trace_mode;
        ASSERT_EQ(Configure(), RC_Ok);
        const std::array<double, 2> frequencies_hz{0.5e9, 1.5e9};
        const std::array<float, 2> compensation_db{with.below_db, -with.below_db};
        ASSERT_EQ(Devcie_SetFreqResponseCompensation(rig.Handle(), 1, frequencies_hz.data(),
                                                     compensation_db.data(), 2),
                  RC_Ok);
        // Long enough for every hop's correction to be worked out and to settle.
        for (std::uint32_t hop = 0; hop < 2 * info.HopCount; ++hop) {
            EXPECT_EQ(ReadHop().status, RC_PacketMismatch) << hop;
        }

        ASSERT_EQ(Devcie_SetFreqResponseCompensation(rig.Handle(), 0, nullptr, nullptr, 0), RC_Ok);
        // The first sweep fills the hold, and the second holds.
        for (int sweep = 0; sweep < 2; ++sweep) {
            SCOPED_TRACE(testing::Message() << "sweep " << sweep);
            const Trace trace = ReadSweep();
            ExpectFinite(trace);
            ExpectTone(trace, kToneHz, kToneDbm);
        }
    }
}

TEST_P(SweepPackets, AFullSweepHasEachHopInItsPlace) {
    // Hop indices as the instrument sends them: one lost, one repeated, all reversed. Each sweep ends where
    // a hop comes out of turn, and the next looks for hop 0 afresh. The reversed 0 begins a sweep that the
    // true hop 0 after it ends.
    struct Case {
        std::vector<std::uint32_t> indices;
        int refused_sweeps;
    };
    for (const auto& [indices, refused_sweeps] :
         std::vector<Case>{{{0, 2}, 1}, {{0, 0}, 1}, {{2, 1, 0}, 2}}) {
        SCOPED_TRACE(testing::PrintToString(indices));
        ASSERT_EQ(Configure(), RC_Ok);
        for (std::size_t packet = 0; packet < indices.size(); ++packet) {
            EditField(rig, packet, kHopIndexField, indices[packet]);
        }
        for (int sweep = 0; sweep < refused_sweeps; ++sweep) EXPECT_EQ(ReadSweep().status, RC_PacketMismatch);
        const Trace trace = ReadSweep();
        ExpectTone(trace, kToneHz, kToneDbm);
        EXPECT_TRUE(std::ranges::is_sorted(trace.frequencies));
    }
}

TEST_P(SweepPackets, AFullSweepBeginsWithTheNextHopZero) {
    for (const std::uint32_t detector : {FrameDetector_Average, FrameDetector_EveryFrame}) {
        profile.FrameDetector = detector;
        profile.SweepTimeMode = SweepTimeMode_FrameCount;
        profile.SweepTime = 3;
        ASSERT_EQ(Configure(), RC_Ok);
        ASSERT_EQ(ReadHop().status, RC_Ok);
        for (int sweep = 0; sweep < 2; ++sweep) {
            SCOPED_TRACE(testing::Message() << "detector " << detector << ", sweep " << sweep);
            const Trace trace = ReadSweep();
            ExpectTone(trace, kToneHz, kToneDbm);
            EXPECT_NEAR(trace.frequencies.front(), info.StartFreq, 1e-3);
            EXPECT_TRUE(std::ranges::is_sorted(trace.frequencies));
        }
    }
}

// The status words of all packets of a hop count, whichever of them describes it.
TEST_P(SweepPackets, AnyPacketOfAHopCanReportOverRangeOrAFault) {
    struct Case {
        const char* name;
        std::function<void(SweepPackets&)> set_up;
    };
    const std::vector<Case> cases{
        {"host frames of dozens of packets",
         [](SweepPackets& host) {
             host.MeasurePeaks(kToneHz - 100e3, kToneHz + 4e6, 60, FFTStrategy_HostMedium);
         }},
        {"averaged host frames",
         [](SweepPackets& host) {
             host.MeasurePeaks(1e9, 1.2e9, 200e3, FFTStrategy_HostSmall);
             host.profile.FrameDetector = FrameDetector_Average;
             host.profile.SweepTimeMode = SweepTimeMode_FrameCount;
             host.profile.SweepTime = 3;
         }},
        {"host sub-bands",
         [](SweepPackets& host) {
             host.MeasurePeaks(1e9, 1.2e9, 200e3, FFTStrategy_HostSmall);
             host.profile.BandwidthDivider = BandwidthDivider_Quarters;
         }},
    };
    using Marks = std::vector<std::pair<std::size_t, PacketEdit>>;
    struct Mark {
        Marks edits;
        std::int32_t status;
        std::uint16_t status_word;  // of the record: of the packet that decided the code, else of the last
    };
    const PacketEdit over_range = FieldEdit<std::uint16_t>(kOverRangeField, 1);
    const PacketEdit fault = FieldEdit(kStatusWordField, kBit5Fault);
    // Bits 4 and 9 mean nothing to the status rule.
    constexpr std::uint16_t kOtherHealthyStatus = sim::kHealthyStatus | 0x10;
    constexpr std::uint16_t kThirdHealthyStatus = sim::kHealthyStatus | 0x200;
    const auto over_range_with = [&](std::uint16_t status_word) -> PacketEdit {
        return [=](sim::Bytes& bytes) {
            over_range(bytes);
            SetField(bytes, kStatusWordField, status_word);
        };
    };
    const std::vector<Mark> marks{
        {{{0, FieldEdit(kStatusWordField, kOtherHealthyStatus)}}, RC_Ok, sim::kHealthyStatus},
        {{{0, over_range}}, RC_OverRange, sim::kHealthyStatus},
        {{{0, fault}}, RC_StatusBit5Set, kBit5Fault},
        {{{0, over_range}, {1, fault}}, RC_StatusBit5Set, kBit5Fault},
        {{{0, over_range_with(kOtherHealthyStatus)}}, RC_OverRange, kOtherHealthyStatus},
        {{{0, over_range_with(kOtherHealthyStatus)}, {1, over_range_with(kThirdHealthyStatus)}},
         RC_OverRange,
         kOtherHealthyStatus},
    };
    for (const Case& with : cases) {
        with.set_up(*this);
        for (const auto& [edits, expected, status_word] : marks) {
            SCOPED_TRACE(testing::Message() << with.name << ", " << expected << ", word " << status_word);
            ASSERT_EQ(Configure(), RC_Ok);
            for (const auto& [packet, edit] : edits) rig.Faults().EditPacket(packet, edit);
            const Trace hop = ReadHop();
            EXPECT_EQ(hop.status, expected);
            EXPECT_EQ(hop.aux.StatusWord, status_word);
            EXPECT_EQ(hop.hop_index, 0U);
            ExpectFinite(hop);
            EXPECT_EQ(ReadHop().status, RC_Ok);
        }
    }
}

// Where a hop is a single cell, only the positions that the instrument reports tell which of its two
// points is the lower in frequency. The peak/sample pair puts a tone below the middle first.
TEST_P(SweepPackets, AHopOfOneCellHasItsTwoPointsInOrder) {
    ASSERT_NO_FATAL_FAILURE(AskForHopsOfOneCell(SweepDetector_PeakSamplePair));
    const double middle_hz = info.StartFreq + info.HopSpan / 2;
    for (const std::size_t tone_point : {0, 1}) {
        SCOPED_TRACE(tone_point);
        const double tone_hz = middle_hz + (tone_point == 0 ? -300e3 : 300e3);
        rig.PlayTone(tone_hz, kToneDbm);
        ASSERT_EQ(Configure(), RC_Ok);
        const Trace hop = ReadHop();
        ASSERT_EQ(hop.status, RC_Ok);
        EXPECT_EQ(hop.PeakIndex(), tone_point);
        EXPECT_NEAR(hop.PeakLevel(), kToneDbm, 0.1);
        EXPECT_NEAR(hop.PeakFrequency(), tone_hz, applied.RBW);
        EXPECT_NEAR(hop.frequencies[1 - tone_point], middle_hz, applied.RBW);
    }
}

// Where the hop is one cell, the positions are in the order in which the instrument sends the hop: from its
// middle up, then its lower half. Each still lies inside the hop.
TEST_P(SweepPackets, APositionInAHopOfOneCellIsReadOnlyWithinTheHop) {
    for (const std::uint32_t detector : {SweepDetector_PeakSamplePair, SweepDetector_MinMaxPair}) {
        ASSERT_NO_FATAL_FAILURE(AskForHopsOfOneCell(detector));
        const std::uint32_t bins = info.BinsPerPoint;
        const double bin_hz = info.HopSpan / bins;
        struct Case {
            std::uint32_t position;
            std::uint32_t bin;  // from the start of the hop, or past it
        };
        for (const Case& with : {Case{bins / 2, 0}, Case{bins / 2 - 1, bins - 1},
                                 Case{bins - 1, bins / 2 - 1}, Case{bins, bins}}) {
            for (const std::uint32_t sent : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "detector " << detector << ", position " << with.position
                                                << ", sent " << sent);
                ASSERT_EQ(Configure(), RC_Ok);
                EditField(rig, 0, InPayload(4 * (2 + sent)), with.position);
                const Trace hop = ReadHop();
                if (with.bin == bins) {
                    EXPECT_EQ(hop.status, RC_PacketMismatch);
                    continue;
                }
                ASSERT_EQ(hop.status, RC_Ok);
                EXPECT_THAT(hop.frequencies, Contains(DoubleNear(info.StartFreq + with.bin * bin_hz, 1)));
            }
        }
    }
}

template <typename T>
T GetField(const sim::Bytes& packet, PacketField field) {
    return sim::Get<T>(packet, (field.in_trailer ? packet.size() - sim::kTrailerBytes : 0) + field.offset);
}

// Where an edited position puts its point: in bins from the start of the hop, which has `hop_bins`, within
// a cell `cell_width` wide. The edit runs on the instrument's thread.
struct PlacedPoint {
    std::atomic<std::uint32_t> bin = 0;
    std::atomic<std::uint32_t> hop_bins = 0;
    std::atomic<std::uint32_t> cell_width = 0;
    std::atomic<std::uint32_t> entry = 0;  // the point's first in the trace
};

enum class PointOfHop { kFirst, kLastOfLowerHalf, kLast };
enum class InCell { kFirstBin, kLastBin, kPastItsEnd };

// Reports a position for one point of a spectrum, laid out as the packet's own fields lay out its cells: all
// as wide as the packet says but the last of each half, which share what is left. The first cell is in the
// lower half and the last in the upper, which the instrument sends first unless sub-bands are joined.
PacketEdit ReportPosition(PointOfHop point_of_hop, InCell in_cell, std::shared_ptr<PlacedPoint> placed) {
    constexpr PacketField kDataTypeField = InTrailer(0x52);
    constexpr PacketField kBinDetectorField = InTrailer(0x6C);
    return [=](sim::Bytes& bytes) {
        const auto values = GetField<std::uint32_t>(bytes, kValueCountField);
        const auto divider = GetField<std::uint16_t>(bytes, kDividerField);
        // The FFT's bins are shared among 1, 2 or 4 sub-bands.
        const std::uint32_t hop_bins = GetField<std::uint32_t>(bytes, kBinsField) >> divider;
        const auto width = GetField<std::uint32_t>(bytes, kCellWidthField);
        const std::uint32_t entries_per_point = GetField<std::uint16_t>(bytes, kDataTypeField) == 9 ? 2 : 1;
        const auto bin_detector = GetField<std::uint16_t>(bytes, kBinDetectorField);
        const bool two_a_cell = entries_per_point == 2 || bin_detector == 6 || bin_detector == 7;
        const std::uint32_t points_per_cell = two_a_cell ? 2 : 1;

        const std::uint32_t cells = values / entries_per_point / points_per_cell;
        const std::uint32_t edge_width = cells <= 2 ? width : (hop_bins - (cells - 2) * width) / 2;
        const std::uint32_t half = cells / 2;
        const std::uint32_t cell = point_of_hop == PointOfHop::kFirst             ? 0
                                   : point_of_hop == PointOfHop::kLastOfLowerHalf ? half - 1
                                                                                  : cells - 1;
        const std::uint32_t first_bin =
            cell < half ? cell * width : (half - 1) * width + edge_width + (cell - half) * width;
        const std::uint32_t cell_width = cell + 1 == half || cell + 1 == cells ? edge_width : width;
        const std::uint32_t position = in_cell == InCell::kFirstBin  ? 0
                                       : in_cell == InCell::kLastBin ? cell_width - 1
                                                                     : cell_width;
        const std::uint32_t point =
            cell * points_per_cell + (point_of_hop == PointOfHop::kFirst ? 0 : points_per_cell - 1);
        for (std::uint32_t entry = point * entries_per_point; entry < (point + 1) * entries_per_point;
             ++entry) {
            const std::uint32_t sent = divider != 0 ? entry : (entry + values / 2) % values;
            SetField(bytes, InPayload(4 * (values + sent)), position);
        }
        placed->bin = first_bin + position;
        placed->hop_bins = hop_bins;
        placed->cell_width = cell_width;
        placed->entry = point * entries_per_point;
    };
}

// A reported position counts from the first bin of its own cell, and a truthful one lies inside it: one at
// the cell's width or beyond would put its point in the next cell or further. Each detector kind that reports
// positions, both with the halves of the hop sent the other way round and with sub-bands joined in order, on
// the first point of the hop and on the last of each half, whose cells are wider than the rest.
TEST_P(SweepPackets, APositionIsReadOnlyWithinItsOwnCell) {
    struct Detector {
        const char* name;
        std::uint32_t sweep_detector;
        bool pairs;                  // of a maximum and a minimum
        std::uint32_t trace_points;  // for cells of 21 bins, and edge cells of 23 or, with the divider, 22
    };
    for (const Detector& with : {Detector{"minimum", SweepDetector_Minimum, false, 195},
                                 Detector{"sample", SweepDetector_Sample, false, 195},
                                 Detector{"maximum", SweepDetector_Maximum, false, 195},
                                 Detector{"peak and sample", SweepDetector_PeakSamplePair, false, 390},
                                 Detector{"minimum and maximum", SweepDetector_MinMaxPair, false, 390},
                                 Detector{"pairs", SweepDetector_MinMaxPair, true, 390}}) {
        for (const std::uint32_t divider : {BandwidthDivider_Off, BandwidthDivider_Halves}) {
            MeasurePeaks(1e9, 1.2e9, 200e3, FFTStrategy_Instrument);
            profile.SweepDetector = with.sweep_detector;
            profile.IndexReport = 1;
            profile.BandwidthDivider = divider;
            profile.TracePoints = with.trace_points;
            if (with.pairs) {
                profile.FrameDetector = FrameDetector_MaxMinPair;
                profile.SweepTimeMode = SweepTimeMode_Times4;
            }
            for (const PointOfHop point :
                 {PointOfHop::kFirst, PointOfHop::kLastOfLowerHalf, PointOfHop::kLast}) {
                for (const InCell in_cell : {InCell::kFirstBin, InCell::kLastBin, InCell::kPastItsEnd}) {
                    SCOPED_TRACE(testing::Message()
                                 << with.name << ", divider " << divider << ", point "
                                 << static_cast<int>(point) << ", in cell " << static_cast<int>(in_cell));
                    ASSERT_EQ(Configure(), RC_Ok);
                    ASSERT_GE(info.HopCount, 3U);
                    const auto placed = std::make_shared<PlacedPoint>();
                    rig.Faults().EditPacket(1, ReportPosition(point, in_cell, placed));
                    ASSERT_EQ(ReadHop().status, RC_Ok);
                    const Trace hop = ReadHop();
                    if (point != PointOfHop::kFirst) {
                        ASSERT_GT(placed->cell_width, info.BinsPerPoint);
                    }
                    if (in_cell == InCell::kPastItsEnd) {
                        EXPECT_EQ(hop.status, RC_PacketMismatch);
                        continue;
                    }
                    ASSERT_EQ(hop.status, RC_Ok);
                    ASSERT_EQ(hop.hop_index, 1U);
                    const double bin_hz = info.HopSpan / placed->hop_bins;
                    const double expected_hz = info.StartFreq + info.HopSpan + placed->bin * bin_hz;
                    const std::size_t entry = placed->entry;
                    EXPECT_NEAR(hop.frequencies[entry], expected_hz, 1);
                    if (with.pairs) {
                        EXPECT_EQ(hop.frequencies[entry + 1], hop.frequencies[entry]);
                    }
                }
            }
        }
    }
}

// Samples that the instrument measured as nothing at all: every value of the payload is 0.
void Quieten(sim::Bytes& packet) {
    std::fill(packet.begin() + sim::kHeaderBytes, packet.end() - sim::kTrailerBytes, 0);
}

TEST_P(SweepPackets, QuietDataReadsAsTheLeastLevelThatAFloatHolds) {
    // 20 log10 of the smallest positive normal float.
    const double least_db = 20 * std::log10(double{std::numeric_limits<float>::min()});
    struct Case {
        const char* name;
        std::uint32_t strategy;
        std::uint32_t trace_mode;
    };
    for (const Case& with : {Case{"instrument", FFTStrategy_Instrument, TraceMode_Normal},
                             Case{"instrument, max hold", FFTStrategy_Instrument, TraceMode_MaxHold},
                             Case{"host", FFTStrategy_HostSmall, TraceMode_Normal},
                             Case{"host, min hold", FFTStrategy_HostSmall, TraceMode_MinHold}}) {
        SCOPED_TRACE(with.name);
        MeasurePeaks(1e9, 1.2e9, 200e3, with.strategy);
        profile.TraceMode = with.trace_mode;
        profile.CalibrationBypass = 1;
        ASSERT_EQ(Configure(), RC_Ok);
        for (std::size_t packet = 0; packet < 64; ++packet) {
            rig.Faults().EditPacket(packet, [](sim::Bytes& bytes) {
                Quieten(bytes);
                SetField(bytes, kPeakValueField, 0.0F);
                SetField<std::uint32_t>(bytes, kNormaliserField, 1);
            });
        }
        const Trace sweep = ReadSweep();
        rig.Faults().Clear();
        ASSERT_EQ(sweep.status, RC_Ok);
        ExpectFinite(sweep);
        EXPECT_TRUE(std::isfinite(sweep.aux.PeakLevel));
        if (with.strategy == FFTStrategy_Instrument) {
            // The normaliser of 1 and the bypass leave nothing to add.
            EXPECT_THAT(sweep.levels, Each(testing::FloatNear(static_cast<float>(least_db), 1e-3F)));
        } else {
            EXPECT_THAT(sweep.levels, Each(testing::Lt(-600)));
        }
    }
}

// Moves the hop of the packets that say they are of `hop`: its start by `start_shift_hz`, and its width by
// `width_times`, as firmware that reports each hop's width can say.
PacketEdit PlaceHop(std::uint32_t hop, double start_shift_hz, double width_times = 1) {
    return [=](sim::Bytes& bytes) {
        const std::size_t trailer = bytes.size() - sim::kTrailerBytes;
        if (sim::Get<std::uint32_t>(bytes, trailer + kHopIndexField.offset) != hop) return;
        const auto tuning_hz =
            static_cast<double>(sim::Get<std::int64_t>(bytes, trailer + kTuningField.offset));
        const auto width_hz =
            static_cast<double>(sim::Get<std::uint64_t>(bytes, trailer + kHopWidthField.offset));
        const double new_width_hz = std::round(width_hz * width_times);
        // The packets name the first hop's tuning, and each hop starts half a width below its own.
        const double new_tuning_hz = tuning_hz + (hop - 0.5) * (width_hz - new_width_hz) + start_shift_hz;
        SetField(bytes, kTuningField, static_cast<std::int64_t>(std::round(new_tuning_hz)));
        SetField(bytes, kHopWidthField, static_cast<std::uint64_t>(new_width_hz));
    };
}

// Every point of a hop is held within a quarter of a hop of where the instrument was told to tune it, on
// every path and from firmware of either kind: not to the hertz, since an instrument tunes in steps of its
// own, but a hop in another's place, or one that is not a hop wide, is refused. The last hop is held as
// tightly as the first.
TEST_P(SweepWidths, AHopIsHeldToWhereThePlanHasIt) {
    struct Path {
        const char* name;
        std::function<void(SweepHost&)> set_up;
    };
    const std::vector<Path> paths{
        {"instrument", [](SweepHost& host) { host.MeasurePeaks(1e9, 1.2e9, 200e3, FFTStrategy_Instrument); }},
        {"host", [](SweepHost& host) { host.MeasurePeaks(1e9, 1.2e9, 200e3, FFTStrategy_HostSmall); }},
        {"fine step",
         [](SweepHost& host) {
             // Hops of 585,365.85 Hz. Sent their step in whole hertz, the instrument tunes the last of them
             // 4.3 Hz lower than planned; sent their number, it keeps the fraction.
             host.MeasurePeaks(kToneHz - 1.5e6, kToneHz + 1.5e6, 2e3, FFTStrategy_Auto);
             host.profile.PointsPolicy = PointsPolicy_FineStep;
             host.profile.TracePoints = 83;
         }},
    };
    struct Case {
        const char* name;
        double start_shift;  // in hops, and Hz beyond
        double start_shift_hz;
        double width_times;  // only firmware that reports widths can say another
        bool read;
    };
    constexpr double kQuarter = 0.25;
    const std::vector<Case> cases{
        {"a quarter of a hop and a hertz higher", kQuarter, 1, 1, true},
        {"a quarter of a hop and a hertz lower", -kQuarter, -1, 1, true},
        {"a quarter of a hop and two hertz higher", kQuarter, 2, 1, false},
        {"a quarter of a hop and two hertz lower", -kQuarter, -2, 1, false},
        {"a hop higher", 1, 0, 1, false},
        {"a tenth narrower", 0.05, 0, 0.9, true},
        {"a quarter wider about its middle", -0.12, 0, 1.24, true},
        {"a quarter wider, from 0.24 of a hop higher", 0.24, 0, 1.24, false},
        {"a quarter narrower, from 0.24 of a hop lower", -0.24, 0, 0.76, false},
        {"twice as wide", -0.5, 0, 2, false},
        {"no width", 0.5, 0, 0, false},
    };
    for (const std::uint32_t firmware : {kReportsWidths, RigOptions{}.mcu_version}) {
        SweepHost host(GetParam(), kDefaultModel, {.mcu_version = firmware});
        host.rig.PlayTone(kToneHz, kToneDbm);
        const SWP_TraceInfo& info = host.info;
        for (const Path& path : paths) {
            SCOPED_TRACE(testing::Message()
                         << "firmware " << std::hex << firmware << std::dec << ", " << path.name);
            path.set_up(host);
            ASSERT_EQ(host.Configure(), RC_Ok);
            ASSERT_GE(info.HopCount, 3U);
            const Trace truthful = host.ReadSweep();
            host.ExpectTone(truthful, kToneHz, kToneDbm);
            const std::uint32_t last = info.HopCount - 1;
            const std::size_t last_first = last * info.HopPoints;
            // The tunings sent are whole hertz, a hop step apart.
            for (std::uint32_t hop = 0; hop <= last; ++hop) {
                EXPECT_NEAR(truthful.frequencies[hop * info.HopPoints], info.StartFreq + hop * info.HopSpan,
                            hop + 1)
                    << "hop " << hop;
            }

            for (const Case& with : cases) {
                if (with.width_times != 1 && firmware != kReportsWidths) continue;
                SCOPED_TRACE(with.name);
                ASSERT_EQ(host.Configure(), RC_Ok);
                // Truncated, a quarter of a hop leaves its fraction of a hertz inside the bound.
                const double start_shift_hz =
                    std::trunc(with.start_shift * info.HopSpan) + with.start_shift_hz;
                for (std::size_t packet = 0; packet < 64; ++packet) {
                    host.rig.Faults().EditPacket(packet, PlaceHop(last, start_shift_hz, with.width_times));
                }
                const Trace sweep = host.ReadSweep();
                host.rig.Faults().Clear();
                if (!with.read) {
                    EXPECT_EQ(sweep.status, RC_PacketMismatch);
                    continue;
                }
                ASSERT_EQ(sweep.status, RC_Ok);
                // A hop's points are where the instrument says they were taken, to the rounding of its width.
                const double first_hz = truthful.frequencies[last_first];
                for (std::size_t point = last_first; point < info.TotalPoints; ++point) {
                    const double from_start_hz = truthful.frequencies[point] - first_hz;
                    ASSERT_NEAR(sweep.frequencies[point],
                                first_hz + start_shift_hz + with.width_times * from_start_hz, 2)
                        << point;
                }
                EXPECT_TRUE(std::equal(truthful.frequencies.begin(),
                                       truthful.frequencies.begin() + last_first, sweep.frequencies.begin()));
            }
        }
    }
}

// The instrument's narrowest hops, 9,536 Hz wide, over 70 MHz. Tuned in whole hertz as sent, the last of them
// is where the plan has it; a quarter of a hop and two hertz from there, or a hop away, it is refused.
TEST_P(SweepPackets, TheLastHopOfALongSweepIsHeldAsTightlyAsTheFirst) {
    MeasurePeaks(1e9, 1e9 + 70.6e6, 50, FFTStrategy_Instrument);
    profile.IFGainRow = 1;
    profile.TracePoints = 100'000;
    ASSERT_EQ(Configure(), RC_Ok);
    ASSERT_EQ(info.HopSpan, 9536);
    ASSERT_GT(info.HopCount, 7000U);
    const std::uint32_t last = info.HopCount - 1;
    const double quarter_hz = info.HopSpan / 4;
    struct Case {
        const char* name;
        double start_shift_hz;
        bool read;
    };
    for (const Case& with :
         {Case{"as sent", 0, true}, Case{"a quarter of a hop and a hertz lower", -quarter_hz - 1, true},
          Case{"a quarter of a hop and two hertz higher", quarter_hz + 2, false},
          Case{"a hop higher", info.HopSpan, false}, Case{"a hop lower", -info.HopSpan, false}}) {
        SCOPED_TRACE(with.name);
        ASSERT_EQ(Configure(), RC_Ok);
        // One packet a hop.
        rig.Faults().EditPacket(last, PlaceHop(last, with.start_shift_hz));
        const Trace sweep = ReadSweep();
        if (!with.read) {
            EXPECT_EQ(sweep.status, RC_PacketMismatch);
            continue;
        }
        ASSERT_EQ(sweep.status, RC_Ok);
        EXPECT_EQ(sweep.frequencies[last * info.HopPoints],
                  info.StartFreq + last * info.HopSpan + with.start_shift_hz);
    }
}

// Points on the even grid are not written out for every hop but kept from the sweep before. An instrument
// that tunes every hop of the second sweep 10 kHz higher has that sweep read there, and the third back again.
TEST_P(SweepPackets, EverySweepIsWhereItsOwnPacketsPutIt) {
    constexpr double kHigherHz = 10e3;
    for (const std::uint32_t strategy : {FFTStrategy_Instrument, FFTStrategy_HostSmall}) {
        SCOPED_TRACE(testing::Message() << "strategy " << strategy);
        MeasurePeaks(1e9, 1.2e9, 200e3, strategy);
        profile.IndexReport = 0;
        ASSERT_EQ(Configure(), RC_Ok);
        ASSERT_EQ(info.HopCount, 3U);
        // One packet a hop.
        for (std::uint32_t hop = 0; hop < info.HopCount; ++hop) {
            rig.Faults().EditPacket(info.HopCount + hop, PlaceHop(hop, kHigherHz));
        }
        const Trace first = ReadSweep();
        const Trace higher = ReadSweep();
        const Trace again = ReadSweep();
        for (const Trace* sweep : {&first, &higher, &again}) ExpectTone(*sweep, kToneHz, kToneDbm);
        EXPECT_NEAR(first.frequencies.front(), info.StartFreq, 1e-3);
        for (std::size_t point = 0; point < info.TotalPoints; ++point) {
            ASSERT_NEAR(higher.frequencies[point], first.frequencies[point] + kHigherHz, 1e-3) << point;
            ASSERT_EQ(again.frequencies[point], first.frequencies[point]) << point;
        }
    }
}

// Fields that the host's own spectrum is worked out with, and that no instrument would send.
TEST_P(SweepPackets, SamplesThatCannotBeReadTrueAreRefused) {
    constexpr PacketField kSampleFormatField = InTrailer(0x78);
    constexpr PacketField kAverageWeightField = InTrailer(0x88);
    struct Case {
        const char* name;
        double span_hz;
        double rbw_hz;
        PacketEdit edit;
    };
    const auto weight = [&](float value) { return FieldEdit(kAverageWeightField, value); };
    const std::vector<Case> cases{
        // Integers of 32 bits take as many bytes as float samples. Quiet ones read as floats of 0.
        {"samples as floats", 1e6, 20e3,
         [](sim::Bytes& bytes) {
             Quieten(bytes);
             SetField<std::uint16_t>(bytes, kSampleFormatField, IQDataFormat_Float);
         }},
        {"weight 0", 200e6, 200e3, weight(0)},
        {"weight -1", 200e6, 200e3, weight(-1)},
        {"weight 2", 200e6, 200e3, weight(2)},
        {"weight NaN", 200e6, 200e3, weight(NAN)},
    };
    for (const Case& with : cases) {
        SCOPED_TRACE(with.name);
        MeasurePeaks(kToneHz - with.span_hz / 2, kToneHz + with.span_hz / 2, with.rbw_hz,
                     FFTStrategy_HostSmall);
        // A tenth of the resolution bandwidth averages each group of several frames by power.
        profile.VBWMode = VBWMode_Tenth;
        ASSERT_EQ(Configure(), RC_Ok);
        if (with.span_hz < 10e6) {
            ASSERT_EQ(info.SampleFormat, IQDataFormat_Int32);
        }
        rig.Faults().EditPacket(0, with.edit);
        EXPECT_EQ(ReadHop().status, RC_PacketMismatch);
        ExpectTone(ReadSweep(), kToneHz, kToneDbm);
    }
}

TEST_P(SweepPackets, TheUpdatedTraceHasEachHopInItsPlaceFromTheFirst) {
    for (const std::uint32_t trim : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "trim " << trim);
        profile.SpanTrim = trim;
        ASSERT_EQ(Configure(), RC_Ok);
        ASSERT_EQ(info.HopCount, 3U);
        // The first hop that the updated trace gets is hop 1.
        ASSERT_EQ(ReadHop().hop_index, 0U);
        Trace trace(info.TotalPoints);
        const auto read = [&] {
            trace.status =
                SWP_GetPartialUpdatedFullSweep(rig.Handle(), trace.frequencies.data(), trace.levels.data(),
                                               &trace.hop_index, &trace.frame_index, &trace.aux);
        };
        read();
        ASSERT_EQ(trace.status, RC_Ok);
        // It tells the hop that it wrote, not the one that was due.
        EXPECT_EQ(trace.hop_index, 1U);
        const std::size_t hop_points = info.HopPoints;
        for (std::size_t point = 0; point < info.TotalPoints; ++point) {
            ASSERT_NEAR(trace.frequencies[point], info.StartFreq + static_cast<double>(point) * info.FreqStep,
                        info.FreqStep / 2)
                << point;
            const bool in_hop_1 = point / hop_points == 1;
            ASSERT_EQ(trace.levels[point] == -174, !in_hop_1) << point;
        }
        ExpectTone(trace, kToneHz, kToneDbm);
        for (const std::uint32_t next : {2U, 0U}) {
            read();
            ASSERT_EQ(trace.status, RC_Ok);
            EXPECT_EQ(trace.hop_index, next);
        }
    }
}

VEXO_TEST_ON_BOTH_LINKS(SweepPackets);
VEXO_TEST_ON_BOTH_LINKS(SweepWidths);

TEST_F(SweepReaders, TheFullRecordDescribesItsHop) {
    ASSERT_EQ(Configure(), RC_Ok);
    ASSERT_EQ(ReadHop().hop_index, 0U);
    Trace hop(info.HopPoints);
    SWP_PartialRecord record{
        .Frequencies = hop.frequencies.data(), .Levels = hop.levels.data(), .RawSamples = &hop};
    hop.status = SWP_GetPartialSweep_PM1(rig.Handle(), &record);

    ExpectTone(hop, kToneHz, kToneDbm);
    EXPECT_EQ(record.HopIndex, 1U);
    EXPECT_EQ(hop.frequencies.front(), 987.5e6 + 78.125e6);
    EXPECT_EQ(record.Aux.PeakIndex, hop.PeakIndex());
    EXPECT_EQ(record.RawSamples, nullptr);
    EXPECT_EQ(record.RawScale, 1);
    EXPECT_EQ(record.Profile.StartFreq, 987.5e6);
    EXPECT_EQ(record.TraceInfo.HopCount, 3U);
    EXPECT_EQ(record.DeviceInfo.UID, rig.Instrument().Id().uid);
    EXPECT_EQ(record.DeviceState.StatusWord, sim::kHealthyStatus);
}

TEST_F(SweepReaders, EveryFrameIsDeliveredWithItsNumber) {
    for (const std::uint32_t strategy : {FFTStrategy_Instrument, FFTStrategy_HostSmall}) {
        profile.FFTStrategy = strategy;
        profile.FrameDetector = FrameDetector_EveryFrame;
        profile.SweepTimeMode = SweepTimeMode_FrameCount;
        profile.SweepTime = 6;
        ASSERT_EQ(Configure(), RC_Ok);
        for (std::uint32_t read = 0; read < 12; ++read) {
            const Trace hop = ReadHop();
            EXPECT_THAT((std::array{hop.hop_index, hop.frame_index}), ElementsAre(read / 6, read % 6));
            if (hop.hop_index == 1) ExpectTone(hop, kToneHz, kToneDbm);
        }
    }
}

TEST_F(SweepReaders, TheUpdatedTraceStartsEmptyAndFillsHopByHop) {
    for (const std::uint32_t trim : {0, 1}) {
        profile.SpanTrim = trim;
        ASSERT_EQ(Configure(), RC_Ok);
        Trace trace(info.TotalPoints);
        for (std::uint32_t read = 0; read < 2 * info.HopCount; ++read) {
            trace.status =
                SWP_GetPartialUpdatedFullSweep(rig.Handle(), trace.frequencies.data(), trace.levels.data(),
                                               &trace.hop_index, &trace.frame_index, &trace.aux);
            EXPECT_EQ(trace.hop_index, read % info.HopCount);
            EXPECT_EQ(trace.levels.back() == -174, read + 1 < info.HopCount);
            EXPECT_NEAR(trace.frequencies.back(), info.StartFreq + (info.TotalPoints - 1) * info.FreqStep,
                        1e-3);
        }
        ExpectTone(trace, kToneHz, kToneDbm);
    }
}

TEST_F(SweepReaders, AFullSweepReportsTheWorstOfItsHops) {
    ASSERT_EQ(Configure(), RC_Ok);
    StatusFaultAt(0);
    OverRangeAt(3);
    StatusFaultAt(5);
    rig.Faults().AtPacket(7, sim::Fault::kFail);

    // The record's status word is that of the hop that gave the code, not the last hop's.
    const Trace faulty = ReadSweep();
    EXPECT_EQ(faulty.status, RC_StatusBit5Set);
    EXPECT_EQ(faulty.aux.StatusWord, kBit5Fault);
    EXPECT_NEAR(faulty.aux.PeakLevel, kToneDbm, 0.1);
    const Trace over_range = ReadSweep();
    EXPECT_EQ(over_range.status, RC_OverRange);
    EXPECT_NE(over_range.aux.StatusWord, kBit5Fault);
    const Trace broken = ReadSweep();
    EXPECT_EQ(broken.status, RC_Failed);
    EXPECT_EQ(broken.aux.StatusWord, 0);
    EXPECT_EQ(ReadHop().hop_index, 2U);
}

TEST_F(SweepReaders, APacketThatDoesNotFitThePlanDeliversNothing) {
    const std::vector<PacketEdit> edits{
        FieldEdit<std::uint32_t>(kHopIndexField, 3),
        FieldEdit<std::uint32_t>(kValueCountField, 100'000),
        FieldEdit<std::uint32_t>(kValueCountField, 2),
        FieldEdit<std::uint32_t>(kBinsField, 16),
        FieldEdit<std::uint32_t>(kCellWidthField, 1000),
        FieldEdit<std::uint32_t>(kPacketsPerFrameField, 0),
        FieldEdit<std::uint32_t>(kPacketsPerFrameField, 1000),
        FieldEdit<std::uint32_t>(kPacketsPerFrameField, UINT32_MAX),
        FieldEdit<std::uint64_t>(kUidField, 1),  // another instrument's
        FieldEdit(kTypeField, sim::PacketType::kIq),
    };
    profile.IndexReport = 1;
    for (const std::uint32_t strategy : {FFTStrategy_Instrument, FFTStrategy_HostSmall}) {
        profile.FFTStrategy = strategy;
        for (std::size_t number = 0; number < edits.size(); ++number) {
            SCOPED_TRACE(testing::Message() << "strategy " << strategy << ", edit " << number);
            ASSERT_EQ(Configure(), RC_Ok);
            rig.Faults().EditPacket(0, edits[number]);
            const Trace refused = ReadHop();
            EXPECT_EQ(refused.status, RC_PacketMismatch);
            EXPECT_THAT(refused.levels, Each(testing::IsNan()));
            ExpectTone(ReadHop(), kToneHz, kToneDbm);
        }
    }
}

TEST_F(SweepReaders, PositionsAndPeaksOutsideTheHopAreRefused) {
    profile.IndexReport = 1;
    ASSERT_EQ(Configure(), RC_Ok);
    const PacketField first_position = InPayload(4 * info.HopPoints);
    EditField(rig, 0, first_position, UINT32_MAX);
    EditField<std::uint32_t>(rig, 1, kPeakIndexField, 1'000'000);
    EXPECT_EQ(ReadHop().status, RC_PacketMismatch);
    EXPECT_EQ(ReadHop().status, RC_PacketMismatch);
}

// This is for the sanitizers, which see any access outside the library's arrays or the host's.
TEST_F(SweepReaders, NoDescriptionOfAHopUpsetsTheEngine) {
    constexpr std::array<std::uint16_t, 12> kValues{0, 1, 2, 3, 4, 6, 7, 9, 400, 1600, 0x8000, 0xFFFF};
    constexpr std::size_t kHopBlockWords = 45;
    std::mt19937 random(1);
    profile.RBW = 2e6;
    profile.IndexReport = profile.KeepHopDescriptors = 1;
    profile.TraceMode = TraceMode_MaxHold;
    profile.VBWMode = VBWMode_Equal;
    for (std::uint32_t variant = 0; variant < 16; ++variant) {
        profile.FFTStrategy = (variant & 1) != 0 ? FFTStrategy_HostSmall : FFTStrategy_Instrument;
        profile.FrameDetector = (variant & 2) != 0 ? FrameDetector_MaxMinPair : FrameDetector_Average;
        profile.BandwidthDivider = (variant & 4) != 0 ? BandwidthDivider_Halves : BandwidthDivider_Off;
        profile.SpanTrim = variant / 8;
        ASSERT_EQ(Configure(), RC_Ok);
        for (std::size_t packet = 0; packet < 300; packet += 1 + random() % 3) {
            const PacketField field = InTrailer(kHopIndexField.offset + 2 * (random() % kHopBlockWords));
            EditField(rig, packet, field, kValues[random() % kValues.size()]);
        }
        for (int sweep = 0; sweep < 30; ++sweep) {
            ASSERT_THAT(ReadSweep().status, testing::AnyOf(RC_Ok, RC_PacketMismatch));
        }
        rig.Faults().Clear();
    }
}

TEST_F(SweepReaders, AHopThatNeverCompletesIsGivenUp) {
    profile.FFTStrategy = FFTStrategy_HostSmall;
    profile.BandwidthDivider = BandwidthDivider_Halves;
    profile.SweepTimeMode = SweepTimeMode_Times2;
    for (const auto& edit :
         {FieldEdit<std::uint16_t>(kFrameIndexField, 0),
          FieldEdit<std::uint32_t>(kFrameCountsField, UINT32_MAX), FieldEdit<std::uint16_t>(kRunMarkField, 1),
          FieldEdit<std::uint16_t>(kDividerField, 2)}) {
        ASSERT_EQ(Configure(), RC_Ok);
        for (std::size_t packet = 0; packet < 100; ++packet) rig.Faults().EditPacket(packet, edit);
        EXPECT_EQ(ReadHop().status, RC_PacketMismatch);
        rig.Faults().Clear();
    }
}

TEST_F(SweepReaders, ASliceThatNeverCompletesIsGivenUp) {
    profile.SpanTrim = 1;
    ASSERT_EQ(Configure(), RC_Ok);
    for (std::size_t packet = 0; packet < 100; ++packet) {
        EditField<std::uint32_t>(rig, packet, kHopIndexField, 0);
    }
    EXPECT_EQ(ReadHop().status, RC_PacketMismatch);
}

TEST_F(SweepReaders, ATimeOutBetweenAcquisitionsLosesNothing) {
    MeasurePeaks(1.07e9, 1.2e9, 200e3, FFTStrategy_HostSmall);
    profile.BandwidthDivider = BandwidthDivider_Halves;
    profile.SpanTrim = 1;
    ASSERT_EQ(Configure(), RC_Ok);
    rig.Instrument().AllowPackets(2);
    ASSERT_EQ(ReadHop().status, RC_PacketTimeout);
    rig.Instrument().AllowPackets(sim::kAlways);
    const Trace slice = ReadHop();
    EXPECT_EQ(slice.hop_index, 0U);
    EXPECT_TRUE(std::ranges::is_sorted(slice.frequencies));
    ExpectTone(slice, kToneHz, kToneDbm);
}

TEST_F(SweepReaders, DiscardedPacketsNeverLeaveHalfAHopBehind) {
    // Whatever was read before the loss is 20 dB too weak, and would win under the divider.
    MeasurePeaks(1.07e9, 1.13e9, 200e3, FFTStrategy_HostSmall);
    profile.BandwidthDivider = BandwidthDivider_Quarters;
    profile.FrameDetector = FrameDetector_Minimum;
    profile.SweepTimeMode = SweepTimeMode_Times2;
    for (std::size_t lost = 1; lost <= 4; ++lost) {
        SCOPED_TRACE(lost);
        rig.PlayTone(kToneHz, kToneDbm - 20);
        ASSERT_EQ(Configure(), RC_Ok);
        rig.Instrument().AllowPackets(8);
        ASSERT_EQ(ReadHop().status, RC_Ok);
        rig.PlayTone(kToneHz, kToneDbm);
        Discard(lost);

        const Trace trace = ReadSweep();
        ExpectTone(trace, kToneHz, kToneDbm);
        EXPECT_TRUE(std::ranges::is_sorted(trace.frequencies));
    }
}

TEST_F(SweepReaders, DiscardedPacketsNeverSpliceTwoFrames) {
    MeasurePeaks(kToneHz - 100e3, kToneHz + 4e6, 60, FFTStrategy_HostMedium);
    ASSERT_EQ(Configure(), RC_Ok);
    ASSERT_EQ(info.HopCount, 1U);
    const std::size_t packets_per_frame = info.FrameSamples * 8 / (262'144 - 568) + 1;
    ASSERT_GT(packets_per_frame, 3U);
    rig.Instrument().AllowPackets(packets_per_frame);
    ASSERT_EQ(ReadHop().status, RC_Ok);
    ToneFrom(packets_per_frame, kToneDbm - 10);
    Discard(3);
    ExpectTone(ReadHop(), kToneHz, kToneDbm - 10);
}

TEST_F(SweepReaders, TrimmingDeliversJustTheRange) {
    struct Case {
        double start_hz, stop_hz;
        std::uint32_t slices;
    };
    // One hop; two hops in one slice; three hops in two slices, and in three.
    for (const Case& with :
         std::vector<Case>{{1.07e9, 1.14e9, 1}, {1.09e9, 1.16e9, 1}, {1.06e9, 1.15e9, 2}, {1e9, 1.2e9, 3}}) {
        SCOPED_TRACE(testing::Message() << with.start_hz << " to " << with.stop_hz);
        MeasurePeaks(with.start_hz, with.stop_hz, 200e3, FFTStrategy_Instrument);
        profile.SpanTrim = 1;
        profile.TracePoints = 300;
        ASSERT_EQ(Configure(), RC_Ok);
        ASSERT_EQ(info.HopCount, with.slices);

        const Trace trace = ReadSweep();
        ExpectTone(trace, kToneHz, kToneDbm);
        EXPECT_EQ(trace.aux.PeakIndex, trace.PeakIndex());
        EXPECT_NEAR(trace.frequencies.front(), with.start_hz - info.FreqStep / 2, info.FreqStep / 2);
        EXPECT_NEAR(trace.frequencies.back(), with.stop_hz + info.FreqStep / 2, info.FreqStep / 2);
        for (std::size_t point = 0; point < info.TotalPoints; ++point) {
            ASSERT_NEAR(trace.frequencies[point], info.StartFreq + static_cast<double>(point) * info.FreqStep,
                        1e-3);
        }

        for (std::uint32_t slice = 0; slice + 1 < with.slices; ++slice) EXPECT_EQ(ReadHop().hop_index, slice);
        const Trace last = ReadHop();
        EXPECT_EQ(last.frequencies[info.LastValidIndex], trace.frequencies.back());
        EXPECT_THAT(std::span(last.levels).subspan(info.LastValidIndex + 1), Each(0));
    }
}

TEST_F(SweepReaders, ATrimmedSweepLosesNoWarningAndRecoversFromAFault) {
    profile.SpanTrim = 1;
    ASSERT_EQ(Configure(), RC_Ok);
    OverRangeAt(0);
    StatusFaultAt(4);
    EXPECT_EQ(ReadSweep().status, RC_OverRange);
    EXPECT_EQ(ReadSweep().status, RC_StatusBit5Set);
    const Trace trace = ReadSweep();
    ExpectTone(trace, kToneHz, kToneDbm);
    EXPECT_TRUE(std::ranges::is_sorted(trace.frequencies));
}

// The requested start lies as far into every hop, so each slice is the tail of one hop and the head of the
// next.
TEST_F(SweepReaders, ASliceTakesTheFaultOfTheHopThatItBeginsIn) {
    profile.SpanTrim = 1;
    ASSERT_EQ(Configure(), RC_Ok);
    ASSERT_EQ(info.HopCount, 3U);
    StatusFaultAt(1);
    EXPECT_EQ(ReadHop().status, RC_StatusBit5Set);  // hop 1 would have ended slice 0

    const Trace slice = ReadHop();
    EXPECT_EQ(slice.hop_index, 1U);
    EXPECT_EQ(slice.status, RC_StatusBit5Set);
    EXPECT_NEAR(slice.PeakLevel(), kToneDbm, 0.1);  // the tone lies in hop 1's tail, and is still delivered
    EXPECT_EQ(ReadHop().status, RC_Ok);
}

TEST_F(SweepReaders, HoldsKeepTheExtremeOfEveryHopUntilTheyAreReset) {
    // The range's last point, and the tone, are in a hop that trimming gives no slice of its own.
    MeasurePeaks(1.04e9, 1.102e9, 200e3, FFTStrategy_Instrument);
    profile.SpanTrim = 1;
    for (const auto& [mode, extreme_dbm] :
         {std::pair(TraceMode_MaxHold, -10), std::pair(TraceMode_MinHold, -40)}) {
        profile.TraceMode = mode;
        ASSERT_EQ(Configure(), RC_Ok);
        ASSERT_EQ(info.HopCount, 1U);
        ToneFrom(0, -20);
        ToneFrom(2, extreme_dbm);
        ToneFrom(4, -30);
        ExpectTone(ReadSweep(), kToneHz, -20);
        ExpectTone(ReadSweep(), kToneHz, extreme_dbm);
        ExpectTone(ReadSweep(), kToneHz, extreme_dbm);
        SWP_MaxHoldReset(rig.Handle());
        ExpectTone(ReadSweep(), kToneHz, -30);
    }
}

TEST_F(SweepReaders, TheCalibrationTraceIsWhatABypassLeavesOut) {
    Trace corrections(1);
    float celsius = 0;
    const auto read_corrections = [&] {
        return SWP_GetAmplitudeCalibrationTrace(rig.Handle(), corrections.frequencies.data(),
                                                corrections.levels.data(), &celsius);
    };
    EXPECT_EQ(read_corrections(), RC_InvalidConfiguration);

    rig.Instrument().SetTemperature(3125);
    profile.CalibrationBypass = 4;
    ASSERT_EQ(Configure(), RC_Ok);
    const Trace trace = ReadSweep();
    corrections = Trace(info.TotalPoints);
    ASSERT_EQ(read_corrections(), RC_Ok);
    EXPECT_NEAR(trace.PeakLevel() + corrections.levels[trace.PeakIndex()], kToneDbm, 0.1);
    EXPECT_NEAR(corrections.frequencies.back(), trace.frequencies.back(), 1e-3);
    EXPECT_EQ(celsius, 31.25);

    SWP_DebugInfo debug{};
    for (const auto& [frequency_hz, point] : {std::pair(0.0, 0U), std::pair(1e12, info.TotalPoints - 1),
                                              std::pair(info.StartFreq + 4.5 * info.FreqStep, 5U)}) {
        ASSERT_EQ(SWP_GetDebugInfo(rig.Handle(), frequency_hz, &debug), RC_Ok);
        EXPECT_EQ(debug.Correction, corrections.levels[point]);
    }
}

TEST_F(SweepReaders, DebugInfoTellsWhichHopMeasuredAFrequency) {
    SWP_DebugInfo debug{.Reserved0 = 7};
    EXPECT_EQ(SWP_GetDebugInfo(rig.Handle(), kToneHz, &debug), RC_InvalidConfiguration);
    rig.Instrument().SetTemperature(2500);
    profile.StopFreq = 1.35e9;
    profile.KeepHopDescriptors = 1;
    ASSERT_EQ(Configure(), RC_Ok);
    ASSERT_EQ(ReadSweep().status, RC_Ok);

    for (const auto& [frequency_hz, hop] : std::map<double, std::uint32_t>{
             {0, 0}, {1'065'625'000, 0}, {1'065'625'001, 1}, {1.29e9, 3}, {1.3e9, 4}, {1e12, 4}}) {
        ASSERT_EQ(SWP_GetDebugInfo(rig.Handle(), frequency_hz, &debug), RC_Ok);
        EXPECT_EQ(debug.HopIndex, hop) << frequency_hz;
    }
    EXPECT_EQ(debug.HopFreq, 987.5e6 + 4.5 * 78.125e6);
    EXPECT_THAT((std::array{debug.Band, debug.LOHighSide, debug.IFHighSide, debug.IFGainColumn}),
                ElementsAre(2, 1, 0, 2));
    EXPECT_EQ(debug.FirstConversionFreq, debug.HopFreq + debug.LOFreq);
    EXPECT_EQ(debug.SecondConversionFreq, debug.LOFreq - debug.IFFreq);
    EXPECT_THAT((std::array{debug.LowerDriftTemperature, debug.Temperature, debug.UpperDriftTemperature}),
                ElementsAre(1000, 2500, 4000));
    EXPECT_EQ(debug.Reserved0, 7U);
}

TEST_F(SweepReaders, AHostCanApplyTheIfCorrectionItself) {
    rig.PlayTone(1.13e9, kToneDbm);
    profile.FFTStrategy = FFTStrategy_HostSmall;
    profile.CalibrationBypass = 2;
    ASSERT_EQ(Configure(), RC_Ok);
    ReadHop();
    const float uneven_dbm = ReadHop().PeakLevel();
    ASSERT_GT(std::abs(uneven_dbm - kToneDbm), 0.3);

    const std::array frequencies{1.13e9, 1e9};
    std::array amplitudes{std::pow(10.0F, uneven_dbm / 20), 1.0F};
    EXPECT_EQ(DSP_IFCalibration(rig.Handle(), frequencies.data(), amplitudes.data(), 1), 0U);
    EXPECT_NEAR(20 * std::log10(amplitudes[0]), kToneDbm, 0.1);
    EXPECT_EQ(DSP_IFCalibration(rig.Handle(), frequencies.data(), amplitudes.data(), 2), 1U | 4U);
    EXPECT_EQ(DSP_IFCalibration(rig.Handle(), frequencies.data(), amplitudes.data(), -1), 0U);
}

TEST_F(SweepReaders, AllocateNothingOnceWarm) {
    profile.TraceMode = TraceMode_MaxHold;
    profile.BandwidthDivider = BandwidthDivider_Halves;
    profile.VBWMode = VBWMode_Equal;
    profile.SpanTrim = profile.KeepHopDescriptors = 1;
    for (const std::uint32_t strategy :
         {FFTStrategy_Instrument, FFTStrategy_HostSmall, FFTStrategy_HostLarge}) {
        profile.FFTStrategy = strategy;
        if (strategy == FFTStrategy_HostLarge) {
            profile.PointsPolicy = PointsPolicy_FineStep;
            profile.StopFreq = profile.StartFreq + 10e6;
            profile.TracePoints = 50;
        }
        ASSERT_EQ(Configure(), RC_Ok);
        Trace trace = ReadSweep();
        ReadSweep();
        rig.Instrument().SetTemperature(static_cast<std::int16_t>(2000 + 100 * strategy));
        const std::size_t allocations = CountAllocations([&] {
            SWP_ResetTraceHold(rig.Handle());
            for (int sweep = 0; sweep < 4; ++sweep) {
                trace.status |=
                    SWP_GetFullSweep(rig.Handle(), trace.frequencies.data(), trace.levels.data(), &trace.aux);
            }
        });
        EXPECT_EQ(trace.status, RC_Ok);
        EXPECT_EQ(allocations, 0U) << strategy;
    }
}

}  // namespace
}  // namespace vexo::test
