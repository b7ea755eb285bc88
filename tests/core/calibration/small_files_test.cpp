#include <gmock/gmock.h>

#include "core/calibration/correction_table.hpp"
#include "core/calibration/iq_imbalance.hpp"
#include "core/calibration/rf_file.hpp"
#include "core/calibration/scanner.hpp"
#include "core/calibration/tx_levels.hpp"
#include "core/calibration/vna_table.hpp"
#include "support/wire.hpp"
#include "tests/core/calibration/sample_files.hpp"
#include "tests/harness/scratch_directory.hpp"

namespace vexo::test {
namespace {

using namespace std::complex_literals;
using testing::ElementsAre;
using testing::FieldsAre;

constexpr const char* kIqFile =
    "*Points\t2\n*Temperatures\t2\n*T\t2000\n*T\t4000\n#Hz\n2e9 3e9\n#A\n1 2\n#B\n3 4\n#A\n5 6\n#B\n7 8";

// Three frequencies in two segments, one level, two temperatures.
constexpr const char* kTxHead = "*\n3 2 1 2 3\n-20\n2000 4000\n100 200 2 100\n500 500 1 0\n";

std::string Repeated(const std::string& text, int times) {
    return times == 0 ? "" : text + Repeated(text, times - 1);
}

TEST(IqFile, GivesTheTermsOfTheNextFrequencyUp) {
    ReceiverCalibration calibration = ParseRfCalFile(RfFile());
    EXPECT_FALSE(HasQdcCorrection(calibration, 2e9));

    calibration.iq = ParseIqCalFile(kIqFile);
    EXPECT_THAT(LookUpQdcTerms(calibration, 2e9, 3000), FieldsAre(1, 1, 3));
    EXPECT_THAT(LookUpQdcTerms(calibration, 2e9 + 1, 3000), FieldsAre(1, 2, 4));
    EXPECT_THAT(LookUpQdcTerms(calibration, 9e9, 3001), FieldsAre(1, 6, 8));
    EXPECT_FALSE(HasQdcCorrection(calibration, 1e6));
    EXPECT_THAT(LookUpQdcTerms(calibration, 1e6, 3000), FieldsAre(1, 1, 0));

    calibration.iq = ParseIqCalFile("*Points\t0\n*Temperatures\t1\n*T\t0");
    EXPECT_THAT(LookUpQdcTerms(calibration, 2e9, 0), FieldsAre(1, 1, 0));
    EXPECT_THROW(ParseIqCalFile(Replaced(kIqFile, "2e9 3e9", "3e9 2e9")), CalFileError);
    EXPECT_THROW(ParseIqCalFile(Replaced(kIqFile, "7 8", "7")), CalFileError);
}

TEST(VnaFile, IsWrittenByteForByteAndReadBack) {
    VnaCalTable table{1'000'999, 500'500, 2, {{0.5 - 0.0000015i, 0.25, -1i, 2147.0 + 1i}, kNeutralTerms}};
    const std::string text =
        "1000\t500\t2\t8\n"
        "1000\t500000\t-1\t250000\t0\t0\t-1000000   2147000000\t1000000\n"
        "1501\t0\t0\t0\t0\t1000000\t0   1000000\t0\n";
    EXPECT_EQ(FormatVnaCalFile(table), text);

    table.rows[0][0].imag(-0.000001);
    EXPECT_THAT(ParseVnaCalFile(text, kIdealKit), FieldsAre(1'000'000, 500'000, 2, table.rows));

    for (const double unfit : {2147.483648, -2147.483649, double{NAN}}) {
        table.rows[1][3].imag(unfit);
        EXPECT_EQ(FormatVnaCalFile(table), std::nullopt) << unfit;
    }
}

TEST(VnaFile, MayHaveFewerOrMoreColumnsButNoGaps) {
    EXPECT_THAT(ParseVnaCalFile("1 1 2 1  1 500000  2 250000", kIdealKit).rows,
                ElementsAre(VnaCalRow{0.5, -1.0, 0.0, 1.0}, VnaCalRow{0.25, -1.0, 0.0, 1.0}));
    EXPECT_THAT(
        ParseVnaCalFile("1 1 2 9" + Repeated(" 1  0 0 0 0 1000000 0 1000000 0  9", 2), kIdealKit).rows,
        ElementsAre(kNeutralTerms, kNeutralTerms));

    for (const char* text : {"", "1 1 2 1 1 5 2", "1 1 1 2 1 0.5 0", "1 1 10001 0", "1 1 -1 8", "1 1 1 -1 1",
                             "1 9223372036854775 0 8"}) {
        EXPECT_THROW(ParseVnaCalFile(text, kIdealKit), CalFileError) << text;
    }
}

TEST(VnaFile, IsReadToItsLastNumber) {
    const VnaCalTable table = ParseVnaCalFile("1 1 1 1  1 500000  2 250000  Measured on Monday", kIdealKit);
    EXPECT_EQ(table.points, 1);
    EXPECT_THAT(table.rows, testing::SizeIs(2));

    std::string longest = "1 1 1 0";
    for (int point = 0; point < VnaCalTable::kMaxPoints; ++point) longest += " 1";
    EXPECT_NO_THROW(ParseVnaCalFile(longest, kIdealKit));
    EXPECT_THROW(ParseVnaCalFile(longest + " 1", kIdealKit), CalFileError);
}

TEST(VnaFile, SavedTermsGoOverThePreviousOnesAndAreAllNumbers) {
    const VnaCalRow old{0.1, 0.2, 0.3, 0.4};
    const VnaCalTable previous{.points = 2, .rows = {old, old}};
    EXPECT_THAT(ParseSavedTerms("5 7 1 1  5 500000 \r\n", previous),
                FieldsAre(5000, 7000, 1, ElementsAre(VnaCalRow{0.5, 0.2, 0.3, 0.4}, old)));
    for (const char* text : {"5 7 1 1  5 0.5", "5 7 1 1  5 500000 end"}) {
        EXPECT_THROW(ParseSavedTerms(text, previous), CalFileError) << text;
    }
}

TEST(TxLevelFile, ComesWithOrWithoutMeasuredLevels) {
    const TxlCalData plain = ParseTxLevelFile(kTxHead + Repeated("100 1 2 3 4\n", 5) + "500 5 6 7 264");
    EXPECT_THAT(plain.entries[1][2], FieldsAre(ElementsAre(5, 6, 7, 8), 0));

    std::array<std::uint8_t, 448> head{};
    const WireWriter field(head);
    field(0, std::array{3, 2, 1, 2, 3, -20});
    field(144, std::array{2000, 4000});
    field(192, std::array<std::int64_t, 8>{100, 100, 2, 200, 500, 0, 1, 500});
    EXPECT_EQ(EncodeHead(plain), head);

    const TxlCalData measured =
        ParseTxLevelFile("Levels #2" + (kTxHead + Repeated("100 -20 0 -19750 1 2 3 4\n", 6)));
    EXPECT_THAT(measured.entries[1][2], FieldsAre(ElementsAre(1, 2, 3, 4), 0.25F));

    const std::string capped =
        "* 1 1 40 1 31" + Repeated(" 0", 31) + " 2500  1 1 1 1" + Repeated(" 1 2 3 4 5", 31);
    EXPECT_EQ(ParseTxLevelFile(capped).StoredLevelCount(), 31U);
}

// An entry left unset would mean no attenuation at all.
TEST(TxLevelFile, IsRefusedUnlessItHasExactlyItsEntries) {
    const std::string file = kTxHead + Repeated("100 1 2 3 4\n", 6);
    const std::pair<const char*, const char*> damage[] = {
        {"100 1 2 3 4\n", ""},      {"*", ""},
        {"3 2 1 2 3", "3 2 1 2 2"}, {"3 2 1 2 3", "3 2 1 -2 3"},
        {"200 2 100", "200 3 100"}, {"200 2 100", "200 2 0"},
    };
    for (const auto& [good, bad] : damage) {
        EXPECT_THROW(ParseTxLevelFile(Replaced(file, good, bad)), CalFileError) << good;
    }
    EXPECT_THROW(ParseTxLevelFile(file + "100 1 2 3 4\n"), CalFileError);
    EXPECT_NO_THROW(ParseTxLevelFile(file + "End of table"));
}

TEST(CorrectionFile, HasAClockAndUpToAHundredRecords) {
    const auto file = [](int announced, int present) {
        return "Clock\t10000001.5\nRecords\t" + std::to_string(announced) + "\n#Columns\n" +
               Repeated("1 1000 2000 -50.5 0 -10 60 0.25 -3\n", present);
    };
    const CorrectionTable table = ParseCorrectionFile(file(100, 100));
    EXPECT_EQ(table.ref_clock_hz, 10'000'001.5);
    EXPECT_THAT(table.records.at(99), FieldsAre(1000, 2000, -50.5, 0, -10, 60, 0.25, -3));
    EXPECT_THAT(ParseCorrectionFile("Clock\tunknown\nRecords\t0"), FieldsAre(10e6, testing::IsEmpty()));
    EXPECT_THROW(ParseCorrectionFile("Clock\t5"), CalFileError);
    EXPECT_THROW(ParseCorrectionFile(std::string(1000, '\0')), CalFileError);
    EXPECT_THAT(ParseCorrectionFile("\tunknown\t1" + std::string(400, '-') + "#\n1 2 3 4 5 6 7 8 9"),
                FieldsAre(10e6, testing::SizeIs(1)));
    EXPECT_THROW(ParseCorrectionFile(file(101, 101)), CalFileError);
    EXPECT_THROW(ParseCorrectionFile(file(2, 1)), CalFileError);
}

TEST(OptionalFiles, EachHasItsOwnNameAndCodes) {
    const ScratchDirectory folder;
    const CalFileLocation location{folder.Path(), 56, 7};
    ReceiverCalibration receiver;
    VnaCalData vna;
    TxlCalData levels;
    CorrectionTable correction{.ref_clock_hz = 1};
    const auto load_all = [&] {
        return std::array{CalFile_LoadIQCal(location, true, receiver),
                          CalFile_LoadIQCal(location, false, receiver),
                          CalFile_LoadVCK(location, vna),
                          CalFile_LoadVCR(location, vna),
                          CalFile_LoadTXLCal(location, levels),
                          CalFile_LoadCorrection(location, correction)};
    };

    folder.Write("056_7_correct.txt", "Clock\t5\nRecords\t0");  // never looked for
    EXPECT_THAT(load_all(), ElementsAre(-43, -44, -27, -28, -29, -4));
    EXPECT_EQ(correction.ref_clock_hz, 10e6);
    EXPECT_EQ(levels.StoredLevelCount(), 1U);
    EXPECT_EQ((WireReader(EncodeHead(levels)).Get<std::array<int, 7>>(0)),
              (std::array{2, 1, 2, 1, 2, -20, -10}));

    folder.Write("056_ff00aa00_iqcal.txt", kIqFile);
    folder.Write("056_ff00aa00_vck.txt", "1 1 1 0 1");
    folder.Write("056_ff00aa00_vcr.txt", "1 1 1 0 1");
    folder.Write("056_ff00aa00_txlcal.txt", kTxHead + Repeated("100 1 2 3 4\n", 6));
    folder.Write("056_ff00aa00_correct.txt", "Clock\t5\nRecords\t0");
    EXPECT_THAT(load_all(), ElementsAre(-44, -44, -40, -41, -42, 0));
    EXPECT_THAT(vna.kit.value().rows, ElementsAre(kIdealKit));
    EXPECT_THAT(vna.stored_terms.value().rows, ElementsAre(kNeutralTerms));
}

}  // namespace
}  // namespace vexo::test
