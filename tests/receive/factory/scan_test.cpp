/*
 * Checks the IF, RF and IQ factory scans against a simulated instrument. Station configures a
 * scan, sizes its arrays to the reported points and marks them with -1, then reads results that
 * the tests compare with TrueGainDb or with planted values. Faults are planted by packet number
 * from 0, and one acquisition fills one point, so in a fresh scan packet 1 belongs to point 1.
 * Configure has to succeed before Read, and another mode configured in between ends the scan.
 */
#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "simulator/protocol.hpp"
#include "tests/harness/packet_edits.hpp"
#include "tests/harness/records.hpp"
#include "tests/harness/stream_hosts.hpp"

namespace vexo::test {
namespace {

using testing::Each;
using testing::IsEmpty;

constexpr std::int64_t kAdcHz = 200'000'000;
// The level that the simulator feeds in during a scan unless a test sets another scene. Expected
// absolute levels are this plus TrueGainDb, so they follow a change of the simulator's default.
constexpr double kGeneratorDbm = sim::Scene{}.scan_level_dbm;
constexpr std::int16_t kRoomTemperature = 2500;

// Band 0 is the direct one, up to 120 MHz. Bands 1 and 2 are compensated: 20 to 1300 and 1100 to 2900 MHz.
constexpr CAL_ScanParams kParams{.ScanCenterFreq = 2'000'000'000,
                                 .IFMode = 1,
                                 .FirstBand = 0,
                                 .LastBand = 2,
                                 .CompBandStep = 320'000'000,
                                 .BandStep = 50'000'000,
                                 .RxByte26 = 26,
                                 .RxByte16 = 16,
                                 .RxGainState = 1,
                                 .RxByte17 = 117,
                                 .RxWord142 = 142,
                                 .IFGainRow = 1,
                                 .IFGainColumn = 4};

// A station's side of a scan. Its arrays have exactly the size that it was told.
struct Station {
    // The values index kConfigurations in Configure, so both orders must stay the same. Read takes
    // whatever is neither kIf nor kRf as kIq.
    enum Kind { kIf, kRf, kIq };

    // Starts the scan that `kind` selects and hands back the library's code for the caller to
    // judge. The arrays are replaced on each call, so results of an earlier scan cannot pass for
    // new ones.
    std::int32_t Configure(const CAL_ScanParams& params = kParams) {
        constexpr std::array kConfigurations{::CAL_Configuration_IFResponse, ::CAL_Configuration_RFResponse,
                                             ::CAL_Configuration_IQCaliBration};
        std::uint32_t points = 0;
        const std::int32_t status = kConfigurations.at(kind)(rig.Handle(), &params, &points);
        // -1 marks a point that no read has written. The tests of broken scans look for it to tell
        // how far a scan came.
        frequencies = std::vector<double>(points, -1);
        values = third_terms = std::vector<float>(points, -1);
        return status;
    }

    // Fetches the scan in the shape of its kind: IF gives levels relative to a peak, RF gives
    // levels alone, IQ gives two terms a point. The one-element arrays that a Station starts with
    // give a Read before Configure real pointers, so its refusal is about the state of the scan.
    std::int32_t Read() {
        if (kind == kIf) return ::CAL_GetIFResponse(rig.Handle(), frequencies.data(), values.data(), &peak);
        if (kind == kRf) return ::CAL_GetRFResponse(rig.Handle(), frequencies.data(), values.data());
        return ::CAL_GetIQCalibration(rig.Handle(), frequencies.data(), values.data(), third_terms.data());
    }

    Rig& rig;
    Kind kind;
    std::vector<double> frequencies{-1};
    std::vector<float> values{-1};
    std::vector<float> third_terms{-1};
    // Written by the IF read alone and 0 for the other kinds, so `values[i] + peak` is an absolute
    // level for IF and the plain value for the rest.
    float peak = 0;
};

constexpr std::array kAllKinds{Station::kIf, Station::kRf, Station::kIq};

// What all scans of kParams send, with `fields` on top. Every other byte is 0.
sim::Bytes RecordWith(const std::vector<RecordField>& fields) {
    // A field is offset, width in bytes and value: {120, 8, kAdcHz} covers bytes 120 to 127.
    // `fields` is applied second, so it wins where both lists name a byte.
    const std::vector<RecordField> common{{18, 2, 1},           {21, 1, 1},       {22, 1, 4},
                                          {24, 1, 15},          {27, 1, 1},       {67, 1, 1},
                                          {104, 8, 10'000'000}, {120, 8, kAdcHz}, {144, 2, 1},
                                          {148, 4, 0x3F800000}, {164, 1, 3},      {168, 4, 2048}};
    return With(With(sim::Bytes(sim::kRxRecordBytes), common), fields);
}

// The simulated gain from the connector to the instrument's FFT, for kParams and a level word of 0 dB.
double TrueGainDb(Rig& rig, std::size_t band, double tuning_hz, double offset_hz) {
    // Indexed by band, so `band` must be 0 to 2; at() throws beyond that. The row 1 and column 4
    // in the route and in IfGain repeat IFGainRow and IFGainColumn of kParams, and have to change
    // with them.
    constexpr std::array<std::size_t, 3> kGainStepOfBand{3, 4, 3};
    const sim::Hardware& hardware = rig.Instrument().Response();
    const sim::Route route{band, 1, kGainStepOfBand.at(band), 1, 4};
    // The RF gain is taken at the signal's own frequency, tuning plus offset, and the filter's at
    // the offset alone. IF point 2 is 390,624 Hz above the first, so its offset from 2 GHz is
    // -49,609,376 Hz. The direct band adds no IF gain.
    return hardware.RfGain(route, tuning_hz + offset_hz, kRoomTemperature) +
           hardware.IfFilterGain(route, offset_hz, false, kRoomTemperature) +
           (band == 0 ? 0 : sim::Hardware::IfGain(1, 4, kRoomTemperature));
}

using ScanTest = OpenDeviceTest;

TEST_P(ScanTest, SendsItsWholeRecordWhateverWentBefore) {
    // An IQ stream is configured ahead of each scan, so that the instrument holds foreign
    // settings. Comparing the full record then shows a field that the scan left as the stream had
    // it.
    const auto sent = [&](Station::Kind kind, const CAL_ScanParams& params) {
        EXPECT_EQ(Iqs(rig_).Configure(), RC_Ok);
        EXPECT_EQ((Station{rig_, kind}.Configure(params)), RC_Ok);
        EXPECT_EQ(rig_.Instrument().CurrentSettings().transfer_size_kb, 16);
        return rig_.Log().LastSent(sim::kConfigureRx);
    };
    CAL_ScanParams params = kParams;
    // IFMode moves one byte, the one at offset 25. The offsets sent run from -50 MHz to 49,804,688
    // Hz by 195,312 Hz, which makes 512 points: 511 steps come to 99,804,432 Hz, 256 Hz short of
    // the span.
    for (const auto& [mode, kind] : {std::pair{1, 3}, {2, 4}, {3, 6}}) {
        params.IFMode = mode;
        // clang-format off
        EXPECT_EQ(sent(Station::kIf, params), RecordWith({
            {16, 1, 17}, {17, 1, 255}, {25, 1, kind}, {26, 1, 255}, {32, 8, 2'000'000'000},
            {40, 8, -50'000'000}, {48, 8, 49'804'688}, {56, 8, 195'312}, {64, 1, 2}, {88, 8, 2040},
            {116, 4, 1}, {128, 4, 16384}, {132, 4, 408}, {136, 4, 1}, {140, 2, 0x302}, {142, 2, 20},
            {152, 4, 2040}, {156, 4, 20}, {160, 4, 102}}));
    }
    // Offset 40 holds band 1 although kParams starts at band 0, because the IQ scan begins with
    // the first compensated band. The 32768 bytes at offset 132 are the 8192 samples at offset 88,
    // at 4 bytes each.
    EXPECT_EQ(sent(Station::kIq, params), RecordWith({
        {15, 1, 1}, {16, 1, 16}, {17, 1, 117}, {25, 1, 9}, {26, 1, 26}, {32, 8, 50'000'000}, {40, 8, 1},
        {48, 8, 2}, {56, 8, 320'000'000}, {88, 8, 8192}, {116, 4, 1}, {128, 4, 49152}, {132, 4, 32768},
        {140, 2, 0x300}, {142, 2, 1}, {152, 4, 800}, {156, 4, 16}, {160, 4, 50}}));
    // The two steps lie on either side of a limit: 100,000 Hz gives decimation 64 and width 1,
    // 100,001 Hz gives 8 and 20. The width divides 800, so a payload has 4 * 800 / 1 = 3200 bytes
    // in the first case and 4 * 800 / 20 = 160, or 40 floats, in the second.
    for (const auto [step, decimation, width] : {std::array{100'000, 64, 1}, {100'001, 8, 20}}) {
        params.BandStep = step;
        EXPECT_EQ(sent(Station::kRf, params), RecordWith({
            {16, 1, 16}, {17, 1, 117}, {25, 1, 7}, {26, 1, 26}, {32, 8, step}, {48, 8, 2},
            {56, 8, 320'000'000}, {88, 8, 2000}, {116, 4, decimation}, {128, 4, 16384},
            {132, 4, 4 * 800 / width}, {136, 4, 1}, {140, 2, 0x302}, {142, 2, 142}, {152, 4, 800},
            {156, 4, width}, {160, 4, 800 / width}}));
        // clang-format on
    }
    // On Ethernet the timeout is the last entry that the scan's configuration logs.
    if (GetParam() == Link::kEthernet) {
        EXPECT_EQ(rig_.Log().Summary().back(), "rx timeout 500");
    }
}

TEST_P(ScanTest, RecoversTheIfResponse) {
    constexpr double kStepHz = 195'312;
    Station scan{rig_, Station::kIf};
    ASSERT_EQ(scan.Configure(), RC_Ok);
    ASSERT_EQ(scan.values.size(), 512);
    ASSERT_EQ(scan.Read(), RC_Ok);

    // The strongest point is the reference, so its own relative level is exactly 0.
    EXPECT_EQ(std::ranges::max(scan.values), 0);
    // The outermost points fall beside the bins that an acquisition keeps.
    for (std::size_t point = 2; point < 511; ++point) {
        const double above_first_hz = static_cast<double>(point) * kStepHz;
        // Whole-number products of this size are exact in a double, so plain equality can be asked
        // for.
        ASSERT_EQ(scan.frequencies[point], above_first_hz);
        // Adding the peak turns a relative level into an absolute one. The centre of 2 GHz lies in
        // band 2, and point 256 is 49,999,872 Hz above the first, so its offset is -128 Hz.
        ASSERT_NEAR(scan.peak + scan.values[point],
                    kGeneratorDbm + TrueGainDb(rig_, 2, 2e9, above_first_hz - 50e6), 0.02);
    }
}

TEST_P(ScanTest, RecoversTheRfResponseOfEachBandAtItsOwnStep) {
    Station scan{rig_, Station::kRf};
    ASSERT_EQ(scan.Configure(), RC_Ok);
    ASSERT_EQ(scan.Read(), RC_Ok);

    // Bands follow one another and overlap, so the list is not sorted. The direct band goes by
    // BandStep from 9 kHz and stops at 100.009 MHz, as the next point would pass 120 MHz. Bands 1
    // and 2 go by CompBandStep, five points from 20 MHz and six from 1100 MHz, where a seventh at
    // 3020 MHz would pass 2900 MHz.
    ASSERT_THAT(scan.frequencies,
                testing::ElementsAre(9e3, 50.009e6, 100.009e6, 20e6, 340e6, 660e6, 980e6, 1300e6, 1100e6,
                                     1420e6, 1740e6, 2060e6, 2380e6, 2700e6));
    for (std::size_t point = 0; point < scan.values.size(); ++point) {
        // Three direct points, five of band 1, then six of band 2. The index decides and not the
        // frequency, since 1100 and 1300 MHz fall in both compensated bands.
        const std::size_t band = point < 3 ? 0 : point < 8 ? 1 : 2;
        EXPECT_NEAR(scan.values[point], kGeneratorDbm + TrueGainDb(rig_, band, scan.frequencies[point], 0),
                    0.02);
    }
}

// A failed read leaves the instrument two acquisitions into the scan. Levels stored in order of
// arrival would then sit two points off, with the third point's level at 9 kHz.
TEST_P(ScanTest, KeepsEachRfLevelAtItsFrequencyAfterAScanThatFailedPartWay) {
    Station scan{rig_, Station::kRf};
    ASSERT_EQ(scan.Configure(), RC_Ok);
    // Packet 1 is the second acquisition: the read fails with point 0 done and the acquisition of
    // point 1 used up.
    EditField<std::uint32_t>(rig_, 1, kTrailerSyncField, 0);
    ASSERT_EQ(scan.Read(), RC_PacketMismatch);
    ASSERT_EQ(scan.Read(), RC_Ok);  // it begins with the third point, and wraps round to the second

    for (std::size_t point = 0; point < scan.values.size(); ++point) {
        const std::size_t band = point < 3 ? 0 : point < 8 ? 1 : 2;
        EXPECT_NEAR(scan.values[point], kGeneratorDbm + TrueGainDb(rig_, band, scan.frequencies[point], 0),
                    0.02);
    }
}

// An acquisition that measured nothing at all reads at the floor of 20 log10 of the least magnitude a float
// holds, as a quiet sweep does; its neighbours read as ever. The scans add no correction, and a normaliser of
// 1 takes nothing off.
// The scan after one that failed begins where the instrument is, yet puts each level at its own offset.
TEST_P(ScanTest, KeepsEachIfLevelAtItsOffsetAfterAScanThatFailedPartWay) {
    constexpr double kStepHz = 195'312;
    Station scan{rig_, Station::kIf};
    ASSERT_EQ(scan.Configure(), RC_Ok);
    EditField<std::uint32_t>(rig_, 1, kTrailerSyncField, 0);
    ASSERT_EQ(scan.Read(), RC_PacketMismatch);
    ASSERT_EQ(scan.Read(), RC_Ok);  // it begins with the third point, and wraps round to the second

    // One reference has to serve the whole scan, the points read before the wrap and those after
    // it. With a separate peak for each part, the levels would not fit together.
    EXPECT_EQ(std::ranges::max(scan.values), 0);
    // Begins at 0 and runs to the end, so that the frequencies of the edge points are checked too
    // and just their levels are passed over.
    for (std::size_t point = 0; point < scan.values.size(); ++point) {
        const double above_first_hz = static_cast<double>(point) * kStepHz;
        ASSERT_EQ(scan.frequencies[point], above_first_hz) << point;
        // The outermost points fall beside the bins that an acquisition keeps.
        if (point < 2 || point == 511) continue;
        ASSERT_NEAR(scan.peak + scan.values[point],
                    kGeneratorDbm + TrueGainDb(rig_, 2, 2e9, above_first_hz - 50e6), 0.02)
            << point;
    }
}

TEST_P(ScanTest, ReadsAQuietAcquisitionAtTheFloorBesideTheOthers) {
    // The least normal float is about 1.175e-38, whose log10 is about -37.93, so the floor is
    // about -758.6 dB.
    const auto floor_db = static_cast<float>(20 * std::log10(double{std::numeric_limits<float>::min()}));
    // Quiet point 3 keeps both IF neighbours, 2 and 4, clear of the edge points. Quiet point 1
    // keeps both RF neighbours, 0 and 2, in band 0, which the expected level below takes for
    // granted.
    for (const auto& [kind, quiet] :
         {std::pair{Station::kIf, std::size_t{3}}, {Station::kRf, std::size_t{1}}}) {
        SCOPED_TRACE(kind);
        Station scan{rig_, kind};
        ASSERT_EQ(scan.Configure(), RC_Ok);
        rig_.Faults().EditPacket(quiet, [](sim::Bytes& bytes) {
            // Just the payload is filled with 0: header and trailer carry the sync words and other
            // fields by which a packet is accepted.
            std::fill(bytes.begin() + sim::kHeaderBytes, bytes.end() - sim::kTrailerBytes, 0);
            SetField(bytes, kPeakValueField, 0.0F);
            SetField<std::uint32_t>(bytes, kNormaliserField, 1);
        });
        ASSERT_EQ(scan.Read(), RC_Ok);
        rig_.Faults().Clear();

        // The IF response is told relative to its peak, which the quiet point is not.
        const float offset_db = kind == Station::kIf ? scan.peak : 0;
        EXPECT_NEAR(offset_db + scan.values[quiet], floor_db, 1e-3);
        for (const std::size_t point : {quiet - 1, quiet + 1}) {
            const double expected_db =
                kind == Station::kIf
                    ? kGeneratorDbm + TrueGainDb(rig_, 2, 2e9, scan.frequencies[point] - 50e6)
                    : kGeneratorDbm + TrueGainDb(rig_, 0, scan.frequencies[point], 0);
            EXPECT_NEAR(offset_db + scan.values[point], expected_db, 0.02) << point;
        }
    }
}

TEST_P(ScanTest, TakesTheRfLevelFromElevenPointsAboutTheMiddle) {
    // Of 40 values, which come with the upper half first.
    constexpr std::array<std::size_t, 4> kEntries{5, 6, 35, 34};
    for (std::size_t point = 0; point < kEntries.size(); ++point) {
        // Values are 4-byte floats, hence 4 * entry. Acquisitions 0 to 3 get one planted value
        // each, so a point's level tells whether its entry was searched.
        EditField(rig_, point, InPayload(4 * kEntries[point]), 1999e10F);
    }
    Station scan{rig_, Station::kRf};
    ASSERT_EQ(scan.Configure(), RC_Ok);
    ASSERT_EQ(scan.Read(), RC_Ok);

    const auto planted = testing::FloatNear(200, 1e-3F);
    EXPECT_THAT(std::span(scan.values).first<4>(),
                testing::ElementsAre(planted, testing::Lt(150), planted, testing::Lt(150)));
}

TEST_P(ScanTest, RecoversTheIqImbalanceFromTheFirstCompensatedBandOn) {
    constexpr sim::IqImbalance kImbalance{.gain = 1.03, .phase_rad = 0.05};
    rig_.Instrument().SetScene({.imbalance = kImbalance, .scan_level_dbm = -10});
    Station scan{rig_, Station::kIq};
    ASSERT_EQ(scan.Configure(), RC_Ok);
    // One run of steps, without a fresh start at 1100 MHz: 20 MHz plus nine times 320 MHz is 2900
    // MHz, which makes ten points.
    ASSERT_EQ(scan.values.size(), 10);
    ASSERT_EQ(scan.Read(), RC_Ok);

    for (std::size_t point = 0; point < scan.values.size(); ++point) {
        EXPECT_EQ(scan.frequencies[point], 20e6 + 320e6 * static_cast<double>(point));
    }
    // cos(0.05) / 1.03 is about 0.9697 and sin(0.05) / 1.03 about 0.0485. They are the same at
    // each point because the scene has one imbalance for the whole range.
    EXPECT_THAT(scan.values, Each(testing::FloatNear(std::cos(0.05F) / 1.03F, 2e-4F)));
    EXPECT_THAT(scan.third_terms, Each(testing::FloatNear(std::sin(0.05F) / 1.03F, 2e-4F)));
}

TEST_P(ScanTest, SumsUpTheCodesOfItsPoints) {
    // Stands for the last point, whose index differs between the kinds: std::min below turns it
    // into 13 for RF and 9 for IQ.
    constexpr std::size_t kLast = SIZE_MAX;
    struct Edit {
        std::size_t point;
        PacketField field;
        std::uint16_t word;
    };
    // Codes that let the scan go on are gathered, and one is returned at the end: a clear low bit,
    // such as bit 3 in 0x0107, wins over a later over-range. 0x012F, with bits 0 to 3, 5 and 8
    // set, adds nothing, and 0x018F reports its bit 7. A clear bit 8, as in 0x000F, or a broken
    // sync word ends the scan at that packet, and its code replaces what was gathered.
    const struct {
        std::vector<Edit> edits;
        std::int32_t result;
        bool finishes;
    } cases[] = {
        {{{1, kStatusWordField, 0x0107}, {2, kOverRangeField, 1}}, RC_StatusBit1Clear, true},
        // Any of the low four bits clear marks the scan, and the scan goes on.
        {{{1, kStatusWordField, 0x010E}}, RC_StatusBit1Clear, true},
        {{{1, kStatusWordField, 0x010D}}, RC_StatusBit1Clear, true},
        {{{1, kStatusWordField, 0x010B}, {2, kOverRangeField, 1}}, RC_StatusBit1Clear, true},
        {{{1, kOverRangeField, 1}, {kLast, kStatusWordField, 0x012F}}, RC_OverRange, true},
        {{{1, kStatusWordField, 0x012F}}, RC_Ok, true},
        {{{kLast, kStatusWordField, 0x018F}}, RC_StatusBit7Set, true},
        {{{0, kOverRangeField, 1}, {1, kStatusWordField, 0x000F}}, RC_StatusBit8Clear, false},
        {{{1, kTrailerSyncField, 0}}, RC_PacketMismatch, false},
    };
    for (const auto kind : {Station::kRf, Station::kIq}) {
        for (const auto& [edits, result, finishes] : cases) {
            Station scan{rig_, kind};
            ASSERT_EQ(scan.Configure(), RC_Ok);
            for (const Edit& edit : edits) {
                EditField(rig_, std::min(edit.point, scan.values.size() - 1), edit.field, edit.word);
            }
            EXPECT_EQ(scan.Read(), result);
            // Point 0 is written even where the scan breaks off at packet 1; the last point then
            // keeps its -1.
            EXPECT_NE(scan.values.front(), -1);
            EXPECT_EQ(scan.values.back() != -1, finishes);
        }
    }
}

// Each lie is in the second acquisition, and ends the scan there.
TEST_P(ScanTest, RefusesAnAcquisitionThatCannotFillItsPoint) {
    // `lie` is given the number of points because that is known after Configure. As a hop index it
    // is one past the end: 14 in an RF scan, whose points are 0 to 13. The RF scan's NaN is at
    // entry 5, the last of the eleven values searched, and 32764 bytes are one 4-byte pair short
    // of an IQ block.
    const struct {
        Station::Kind kind;
        std::function<void(std::size_t points)> lie;
    } cases[] = {
        {Station::kIf,
         [&](std::size_t points) { EditField(rig_, 1, kHopIndexField, std::uint32_t(points)); }},
        {Station::kIf, [&](std::size_t) { EditField(rig_, 1, kHopIndexField, 0U); }},
        {Station::kIf, [&](std::size_t) { EditField(rig_, 1, InPayload(40), float{NAN}); }},
        {Station::kRf,
         [&](std::size_t points) { EditField(rig_, 1, kHopIndexField, std::uint32_t(points)); }},
        {Station::kRf, [&](std::size_t) { EditField(rig_, 1, InPayload(4 * 5), float{NAN}); }},
        {Station::kIq, [&](std::size_t) { EditField<std::uint32_t>(rig_, 1, kPayloadBytesField, 32764); }},
        {Station::kIq, [&](std::size_t) { EditField<std::uint32_t>(rig_, 1, kPayloadBytesField, 0); }},
    };
    for (std::size_t number = 0; number < std::size(cases); ++number) {
        Station scan{rig_, cases[number].kind};
        ASSERT_EQ(scan.Configure(), RC_Ok);
        cases[number].lie(scan.values.size());
        EXPECT_EQ(scan.Read(), RC_PacketMismatch) << number;
        // Point 2 comes after the refused packet, so -1 there shows that the read stopped and did
        // not pass over the bad one.
        EXPECT_EQ(scan.values.at(2), -1) << number;
    }
}

// A hop lost or repeated would leave a point unwritten, and a normaliser of 0 makes levels infinite.
TEST_P(ScanTest, RefusesAHopOutOfTurnOrWithoutLevels) {
    // Meant for packet 1, whose turn is hop 1: 0 repeats the hop before it and 2 skips one.
    const std::vector<PacketEdit> edits{
        FieldEdit<std::uint32_t>(kHopIndexField, 0),
        FieldEdit<std::uint32_t>(kHopIndexField, 2),
        FieldEdit<std::uint32_t>(kNormaliserField, 0),
    };
    for (const auto kind : {Station::kIf, Station::kRf}) {
        for (std::size_t number = 0; number < edits.size(); ++number) {
            SCOPED_TRACE(testing::Message() << "scan " << kind << ", edit " << number);
            Station scan{rig_, kind};
            // A refused read leaves its scan part way, so the scan is configured anew and packet 1
            // is again hop 1.
            ASSERT_EQ(scan.Configure(), RC_Ok);
            rig_.Faults().EditPacket(1, edits[number]);
            EXPECT_EQ(scan.Read(), RC_PacketMismatch);
        }
    }
}

TEST_P(ScanTest, NeedsOnlyThoseFieldsOfAPacketThatItUses) {
    Station scan{rig_, Station::kRf};
    ASSERT_EQ(scan.Configure(), RC_Ok);
    EditField<std::uint16_t>(rig_, 0, kHasPositionsField, 1);  // claims positions
    EditField<std::uint32_t>(rig_, 1, kPeakIndexField, 1000);  // a peak beyond its values
    EditField<std::uint32_t>(rig_, 2, kValueCountField,
                             26);  // of 40 values, just those up to the last searched
    EXPECT_EQ(scan.Read(), RC_Ok);
    // The last position searched is 25, the middle at 20 plus 5, so 26 values are the fewest that
    // will do. 25 fall one short, and 41 are more than the 40 configured.
    for (const std::uint32_t values : {25, 41}) {
        ASSERT_EQ(scan.Configure(), RC_Ok);
        EditField(rig_, 0, kValueCountField, values);
        EXPECT_EQ(scan.Read(), RC_PacketMismatch);
    }
}

TEST_P(ScanTest, RefusesUnusableParametersBeforeSendingAnything) {
    // A step of 1 Hz is above zero, so the cases that set it are about the number of points: in an
    // RF scan bands 1 and 2 alone would have over 3 billion, and the count is handed back in 32
    // bits.
    const struct {
        Station::Kind kind;
        void (*spoil)(CAL_ScanParams&);
    } cases[] = {
        {Station::kIf, [](auto& params) { params.IFMode = 0; }},
        {Station::kIf, [](auto& params) { params.IFMode = 4; }},
        {Station::kRf, [](auto& params) { params.FirstBand = -1; }},
        {Station::kRf, [](auto& params) { params.LastBand = 5; }},
        {Station::kRf, [](auto& params) { params.BandStep = 0; }},
        {Station::kRf, [](auto& params) { params.CompBandStep = -1; }},
        {Station::kRf, [](auto& params) { params.IFGainRow = 7; }},
        {Station::kRf, [](auto& params) { params.CompBandStep = 1, params.LastBand = 3; }},
        {Station::kIq, [](auto& params) { params.FirstBand = 5; }},
        {Station::kIq, [](auto& params) { params.CompBandStep = 0; }},
        {Station::kIq, [](auto& params) { params.CompBandStep = 1, params.LastBand = 4; }},
    };
    // The IF scan names its one parameter that can be outside its set; the others have no such code.
    for (const auto& [kind, spoil] : cases) {
        CAL_ScanParams params = kParams;
        spoil(params);
        EXPECT_EQ((Station{rig_, kind}.Configure(params)),
                  kind == Station::kIf ? RC_NotSupported : RC_InvalidConfiguration);
    }
    // Looked at once after the loop, so a single message from one of the cases is enough to fail.
    EXPECT_THAT(rig_.Log().Summary(), IsEmpty());
}

TEST_P(ScanTest, MayHaveNoPointsAndThenNeedsNoStep) {
    for (const auto kind : {Station::kRf, Station::kIq}) {
        Station scan{rig_, kind};
        // Bands 1 to 0 leave the RF scan nothing, and band 0 has no compensated part for the IQ
        // scan. Both steps stay 0 here, a value that is refused when there are points to space.
        ASSERT_EQ(scan.Configure({.FirstBand = kind == Station::kRf ? 1 : 0, .RxWord142 = 1}), RC_Ok);
        EXPECT_THAT(scan.values, IsEmpty());
        // Offset 40 holds the first band: the RF scan's own 1, and the IQ scan's 0 raised to 1. A
        // record goes out even for a scan without points.
        EXPECT_EQ(Sent<std::int64_t>(rig_, 40), 1);
        EXPECT_EQ(scan.Read(), RC_Ok);
    }
}

TEST_P(ScanTest, IsReadOnlyWhileItRuns) {
    std::array<std::int16_t, VEXO_CAL_IQ_SAMPLES> samples{};
    EXPECT_EQ(::CAL_GetIQStream(rig_.Handle(), samples.data(), samples.data()), RC_InvalidConfiguration);
    for (const auto kind : kAllKinds) {
        Station scan{rig_, kind};
        // From the second round on, the scan of the kind before is still running, so this read is
        // refused for being of another kind and not just for want of a scan.
        EXPECT_EQ(scan.Read(), RC_InvalidConfiguration);

        // A start that the instrument refuses must leave nothing to read, neither this scan nor
        // the one that ran before it.
        rig_.Faults().RefuseInstruction(sim::kStartRx, {.times = 1});
        EXPECT_EQ(scan.Configure(), RC_DeviceNotReady);
        EXPECT_EQ(scan.Read(), RC_InvalidConfiguration);

        ASSERT_EQ(scan.Configure(), RC_Ok);
        // The stream takes over the receiver, so the scan's earlier success no longer counts until
        // it is configured again.
        ASSERT_EQ(Iqs(rig_).Configure(), RC_Ok);
        EXPECT_EQ(scan.Read(), RC_InvalidConfiguration);
        // Leaves a running scan behind for the first read of the next kind.
        ASSERT_EQ(scan.Configure(), RC_Ok);
    }
}

TEST_P(ScanTest, TakesTurnsWithTheOtherModes) {
    rig_.PlayTone(1.001e9, -20);
    // Returns nothing, as ASSERT_EQ needs. A failed ASSERT_EQ leaves the lambda and not the test,
    // so the scans below still run.
    const auto sweep_finds_the_tone = [&] {
        SWP_Profile profile;
        ASSERT_EQ(::SWP_ProfileDeInit(rig_.Handle(), &profile), RC_Ok);
        profile.StartFreq = 0.9e9;
        profile.StopFreq = 1.1e9;
        profile.Window = WindowType_FlatTop;
        profile.TraceMode = TraceMode_MaxHold;
        profile.SpanTrim = profile.KeepHopDescriptors = 1;
        double frequency = 0;
        float level = 0;
        EXPECT_EQ(::MEAS_PeakSearch(rig_.Handle(), &profile, &profile, &frequency, &level), RC_Ok);
        EXPECT_NEAR(level, -20, 0.1);
    };
    const auto stream_finds_the_tone = [&] {
        Iqs stream(rig_);
        ASSERT_EQ(stream.Configure(), RC_Ok);
        EXPECT_EQ(stream.Read(), RC_Ok);
        EXPECT_NEAR(stream.aux.PeakLevel, -20, 0.3);
    };
    // The order is sweep, scan, stream, scan. The same scan is thus compared after either mode,
    // and a setting that one of them left behind would shift one of the two results.
    for (const auto kind : kAllKinds) {
        Station scan{rig_, kind};
        sweep_finds_the_tone();
        ASSERT_EQ(scan.Configure(), RC_Ok);
        ASSERT_EQ(scan.Read(), RC_Ok);
        stream_finds_the_tone();
        const float after_sweep = scan.values[5] + scan.peak;
        ASSERT_EQ(scan.Configure(), RC_Ok);
        ASSERT_EQ(scan.Read(), RC_Ok);
        EXPECT_NEAR(scan.values[5] + scan.peak, after_sweep, 0.02);
    }
    sweep_finds_the_tone();
}

TEST_P(ScanTest, HandsOverARawBlockButNothingAfterAFailure) {
    ASSERT_EQ((Station{rig_, Station::kIq}.Configure()), RC_Ok);
    rig_.Faults().EditPacket(0, [](sim::Bytes& bytes) {
        // In-phase and quadrature words alternate, so even numbers belong to `in_phase` and odd
        // ones to `quadrature`. With 8192 pairs the last in-phase word is 2 * 8191 = 16382, and
        // the first quadrature word is 1.
        for (int value = 0; value < 2 * VEXO_CAL_IQ_SAMPLES; ++value) {
            sim::Put(bytes, sim::kHeaderBytes + 2 * value, static_cast<std::int16_t>(value));
        }
    });
    EditField<std::uint32_t>(rig_, 1, kPayloadBytesField, 32764);
    EditField<std::uint32_t>(rig_, 2, kHeaderSyncField, 0);
    // The first block still reads as RC_Ok with a status of 0, so the raw hand-over does not judge
    // the status word as Read does.
    rig_.Faults().Force({.status = 0});

    std::vector<std::int16_t> in_phase(VEXO_CAL_IQ_SAMPLES);
    std::vector<std::int16_t> quadrature(VEXO_CAL_IQ_SAMPLES);
    // The arrays are kept between the calls, so the pattern of the first block has to be there
    // still after both refusals.
    for (const std::int32_t result : {RC_Ok, RC_PacketMismatch, RC_PacketMismatch}) {
        EXPECT_EQ(::CAL_GetIQStream(rig_.Handle(), in_phase.data(), quadrature.data()), result);
        EXPECT_EQ(in_phase.back(), 16382);
        EXPECT_EQ(quadrature.front(), 1);
    }
}

VEXO_TEST_ON_BOTH_LINKS(ScanTest);

}  // namespace
}  // namespace vexo::test
