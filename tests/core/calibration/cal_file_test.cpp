/*
 * Tests how calibration files are found, loaded, refused and rewritten, and how the Scanner reads
 * the numbers in them. Most cases write a file into a scratch folder under the device's own UID or
 * the generic one, load it, and check the status, what the calibration then holds and, after a
 * refusal, the message on stderr. The own file comes first and the generic one stands in only when
 * the own file is absent, not when it is refused. The fixture's tests put the kinds of file
 * through the same steps by way of a table. The last test reads the files that the build lays out.
 */
#include "core/calibration/cal_file.hpp"

#include <gmock/gmock.h>

#include <chrono>
#include <complex>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/calibration/correction_table.hpp"
#include "core/calibration/gain_selection.hpp"
#include "core/calibration/if_download.hpp"
#include "core/calibration/if_file.hpp"
#include "core/calibration/iq_imbalance.hpp"
#include "core/calibration/rf_file.hpp"
#include "core/calibration/scanner.hpp"
#include "core/calibration/tx_levels.hpp"
#include "core/calibration/vna_table.hpp"
#include "support/files.hpp"
#include "tests/core/calibration/sample_files.hpp"
#include "tests/harness/scratch_directory.hpp"

namespace vexo::test {
namespace {

// Reads the same text with a Scanner and with a string stream, which serves as the reference, so
// the texts need no expected values of their own. A read that fails on the stream must give no
// value from the scanner.
template <typename T>
void ExpectToReadAsAStreamDoes(const std::string& text) {
    SCOPED_TRACE(text);
    std::istringstream stream(text);
    Scanner scanner(text);
    // The second read shows where the first one stopped. With "32767 32768" as std::int16_t the
    // first succeeds and the second overflows. After a failed first read the stream stays failed,
    // so the scanner must also give nothing the second time.
    for (int number = 0; number < 2; ++number) {
        T expected{};
        EXPECT_EQ(scanner.TryNumber<T>(), stream >> expected ? std::optional(expected) : std::nullopt);
    }
}

TEST(Scanner, ReadsNumbersAsAStreamDoes) {
    for (const char* text : {"",
                             " \t\r\n7",
                             "+7 -7",
                             "+-7",
                             "- 7",
                             "007",
                             "0x10",
                             "1,5",
                             "1.5",
                             ".5 5.",
                             ".",
                             "1-2",
                             "1e3",
                             "1E+3 1e-3",
                             "1e",
                             "1e+",
                             "1e39",
                             "1e-60",
                             "1e400",
                             "1e-400",
                             "nan",
                             "-inf",
                             "32767 32768",
                             "-32768 -32769",
                             "65535 65536",
                             "-1 -65536",
                             "-9223372036854775808",
                             "18446744073709551615 18446744073709551616"}) {
        // The types differ in range, so one text takes several paths: 32768 is too large for
        // std::int16_t but fits std::uint16_t.
        ExpectToReadAsAStreamDoes<std::int16_t>(text);
        ExpectToReadAsAStreamDoes<std::uint16_t>(text);
        ExpectToReadAsAStreamDoes<std::int64_t>(text);
        ExpectToReadAsAStreamDoes<std::uint64_t>(text);
        ExpectToReadAsAStreamDoes<float>(text);
        ExpectToReadAsAStreamDoes<double>(text);
    }
}

TEST(Scanner, SkipsAtMost299CharactersAndAtLeastOne) {
    // The star stands behind the number, so a skip without a limit would run past 42. The limit of
    // 299 ends it right after the last x.
    Scanner far(std::string(299, 'x') + "42*");
    far.SkipTo('*');
    EXPECT_EQ(far.TryNumber<std::int32_t>(), 42);

    // The leading tab counts as the one character that is skipped in any case. The search for the
    // end of the label then goes on behind it and takes 42 along.
    Scanner adjacent("\t42");
    adjacent.Label();
    EXPECT_EQ(adjacent.TryNumber<std::int32_t>(), std::nullopt);

    // Here the tab is character 301, out of reach. The skip ends among the x's, where no number
    // starts.
    Scanner no_tab(std::string(300, 'x') + "\t42");
    no_tab.SkipPastTab();
    EXPECT_EQ(no_tab.TryNumber<std::int32_t>(), std::nullopt);
}

TEST(CalFile, IsNamedByModelUidAndKind) {
    // The model is padded to three decimal digits, 5 becoming 005, but a longer one such as 1234
    // is not cut. The UID is in lower-case hex without padding.
    EXPECT_EQ(CalFile_GetPath({"/cal", 5, 0xabc}, CalFileKind::kIq), "/cal/005_abc_iqcal.txt");
    EXPECT_EQ(CalFile_GetPath({"/cal", 1234, ~0ULL}, CalFileKind::kIf),
              "/cal/1234_ffffffffffffffff_ifacal.txt");
    EXPECT_EQ(CalFile_DefaultDirectory(), ExecutableDirectory() / "CalFile");
}

TEST(CalFile, PrefersTheOwnFileAndNeverCoversForADamagedOne) {
    const ScratchDirectory folder;
    const CalFileLocation location{folder.Path(), 23, 0x12ab};
    ReceiverCalibration calibration;
    EXPECT_EQ(CalFile_LoadRFACal(location, calibration), RC_RFCalFileMissing);

    // ff00aa00 is the generic UID. This sound file must not be used while the device has a file of
    // its own, even a damaged one.
    folder.Write("023_ff00aa00_rfacal.txt", RfFile());
    // 31 bands is one more than the 30 allowed.
    const auto own = folder.Write("023_12ab_rfacal.txt", Replaced(RfFile(), "*Bands\t2", "*Bands\t31"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(CalFile_LoadRFACal(location, calibration), RC_RFCalFileMissing);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::EndsWith(own.string() + ", line 4: expected the band count (0 to 30)\n"));
    // The refused load leaves the calibration as it was constructed, with no RF data and a clock
    // of 10 MHz.
    EXPECT_FALSE(calibration.rfa);
    EXPECT_EQ(calibration.ref_clock_hz, 10e6);

    // A clock far out of range does not make the file unusable: 1 Hz is raised to 9,999,000 Hz and
    // the load succeeds.
    folder.Write("023_12ab_rfacal.txt", Replaced(RfFile(), "10000012.5", "1"));
    EXPECT_EQ(CalFile_LoadRFACal(location, calibration), RC_Ok);
    EXPECT_EQ(calibration.ref_clock_hz, 9'999'000);

    // With the own file gone the generic one is used, and the status says so.
    std::filesystem::remove(own);
    EXPECT_EQ(CalFile_LoadRFACal(location, calibration), RC_RFCalDefaultUsed);
    EXPECT_EQ(calibration.ref_clock_hz, 10'000'012.5);
}

// A folder for files of every kind, and what each kind loads into.
class CalFileKinds : public testing::Test {
protected:
    // Declared before the location, because members are initialised in the order of declaration
    // and the location takes its path from the folder.
    const ScratchDirectory folder;
    const CalFileLocation location{folder.Path(), 56, 7};
    ReceiverCalibration receiver;
    VnaCalData vna;
    TxlCalData levels;
    CorrectionTable correction;
    // Serves both VNA kinds. The values of the row pair up as real and imaginary parts and load
    // scaled by 1e-6, so the first pair, 1 and 2, becomes (1e-6, 2e-6) and the fourth (7e-6,
    // 8e-6).
    const std::string terms = "1000 1000 1 8\n1000 1 2 3 4 5 6 7 8\n";
};

TEST_F(CalFileKinds, OneLargerThanItsKindCanBeIsRefusedAtOnceAndChangesNothing) {
    // Larger than a file of any kind may be, but it takes no room. Reading it whole would take seconds.
    constexpr std::uintmax_t kTwoGiB = std::uintmax_t{2} << 30;

    // One kind of file with the load that reads it. The callbacks refer to the fixture's members,
    // so what one load leaves behind is still there for the next check.
    struct Kind {
        CalFileKind kind;
        std::string text;
        std::function<Status()> load;
        Status refused;
        std::function<void()> expect_loaded;  // what the generic file gave, and a refused one must leave
    };
    const Kind kinds[] = {
        {CalFileKind::kRf, RfFile(), [&] { return CalFile_LoadRFACal(location, receiver); },
         RC_RFCalFileMissing,
         [&] {
             EXPECT_EQ(receiver.ref_clock_hz, 10'000'012.5);
             EXPECT_TRUE(receiver.rfa);
         }},
        {CalFileKind::kIf, IfFile(), [&] { return CalFile_LoadIFACal(location, {}, receiver); },
         RC_IFCalFileMissing, [&] { EXPECT_EQ(receiver.ifa.points, 2048U); }},
        {CalFileKind::kIq, "*Points\t1\n*Temperatures\t0\n#Hz\n2e9\n",
         [&] { return CalFile_LoadIQCal(location, true, receiver); }, RC_IQCalFileMissing,
         [&] { EXPECT_THAT(receiver.iq.value().frequencies_hz, testing::ElementsAre(2e9)); }},
        {CalFileKind::kVnaKit, terms, [&] { return CalFile_LoadVCK(location, vna); }, RC_VCKCalFileMissing,
         [&] { EXPECT_EQ(vna.kit.value().rows.at(0)[0], std::complex(1e-6, 2e-6)); }},
        {CalFileKind::kVnaTerms, terms, [&] { return CalFile_LoadVCR(location, vna); }, RC_VCRCalFileMissing,
         [&] { EXPECT_EQ(vna.stored_terms.value().rows.at(0)[3], std::complex(7e-6, 8e-6)); }},
        {CalFileKind::kCorrection, "Clock\t5\nRecords\t1\n#\n1 2 3 4 5 6 7 8 9\n",
         [&] { return CalFile_LoadCorrection(location, correction); }, RC_IFCalFileMissing,
         [&] {
             EXPECT_EQ(correction.ref_clock_hz, 5);
             EXPECT_EQ(correction.records.size(), 1U);
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(CalFile_GetPath(location, kind.kind).filename());
        folder.Write(CalFile_GetPath(location.Generic(), kind.kind).filename(), kind.text);
        // The status of a successful load depends on the kind, as a generic file may be reported
        // as a default, so only the refusal is ruled out. Without something loaded, the check
        // after the refusal would prove nothing.
        ASSERT_NE(kind.load(), kind.refused);
        kind.expect_loaded();

        // The correction file is only ever looked for under the generic UID.
        const CalFileLocation where = kind.kind == CalFileKind::kCorrection ? location.Generic() : location;
        // The file starts with the valid text, so its size is the only reason to refuse it. For
        // the correction kind this overwrites the generic file just loaded.
        folder.WriteSparse(CalFile_GetPath(where, kind.kind).filename(), kind.text, kTwoGiB);
        testing::internal::CaptureStderr();
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(kind.load(), kind.refused);
        // The time limit tells a refusal by size from one that comes only after reading 2 GiB.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
        EXPECT_THAT(testing::internal::GetCapturedStderr(),
                    testing::HasSubstr("is larger than any such file"));
        kind.expect_loaded();
    }

    // Without a usable file of levels there is the built-in table, whatever was loaded before.
    folder.Write("056_ff00aa00_txlcal.txt", "*\n1 1 1 1 1\n-20\n2000\n100 100 1 0\n100 1 2 3 4\n");
    ASSERT_EQ(CalFile_LoadTXLCal(location, levels), RC_TxLevelCalDefaultUsed);
    EXPECT_EQ(levels.frequency_count, 1U);
    // Unlike the kinds above, a refused file of levels does not keep what was loaded. The count
    // going from 1 to 2 shows that the built-in table replaced the generic file's single
    // frequency.
    folder.WriteSparse("056_7_txlcal.txt", "", kTwoGiB);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CalFile_LoadTXLCal(location, levels), RC_TxLevelCalFileMissing);
    // Ends the capture and drops the text; GoogleTest allows only one capture of stderr at a time.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(levels.frequency_count, 2U);

    // The clock is not rewritten in a file that cannot be read.
    const auto rf_file = CalFile_GetPath(location, CalFileKind::kRf);
    EXPECT_EQ(CalFile_WriteRefClkFreq(location, 9'999'999.25), RC_RFCalFileMissing);
    EXPECT_EQ(std::filesystem::file_size(rf_file), kTwoGiB);
    std::ifstream start(rf_file);
    std::string first_line;
    EXPECT_TRUE(std::getline(start, first_line));
    EXPECT_EQ(first_line, "A receiver");
}

// A file at the most bytes of its kind, its text followed by zeros that take no room, loads as the device's
// own; one byte more and it is refused, and the generic file is not taken in its place.
TEST_F(CalFileKinds, OneAsLargeAsItsKindCanBeLoadsAndOneByteMoreIsRefused) {
    constexpr std::uintmax_t kKiB = 1024;
    constexpr std::uintmax_t kMiB = 1024 * kKiB;

    // The limits are spelled out instead of taken from CalFile_MostBytes, so a change to one of
    // them shows up here.
    const struct {
        CalFileKind kind;
        std::uintmax_t most_bytes;
        std::string text;
        std::function<Status()> load;
        Status refused;
    } kinds[] = {
        {CalFileKind::kRf, 256 * kMiB, RfFile(), [&] { return CalFile_LoadRFACal(location, receiver); },
         RC_RFCalFileMissing},
        {CalFileKind::kIf, 64 * kMiB, IfFile(), [&] { return CalFile_LoadIFACal(location, {}, receiver); },
         RC_IFCalFileMissing},
        {CalFileKind::kIq, 16 * kMiB, "*Points\t1\n*Temperatures\t0\n#Hz\n2e9\n",
         [&] { return CalFile_LoadIQCal(location, true, receiver); }, RC_IQCalFileMissing},
        {CalFileKind::kVnaKit, 4 * kMiB, terms, [&] { return CalFile_LoadVCK(location, vna); },
         RC_VCKCalFileMissing},
        {CalFileKind::kVnaTerms, 4 * kMiB, terms, [&] { return CalFile_LoadVCR(location, vna); },
         RC_VCRCalFileMissing},
        {CalFileKind::kTxLevel, 64 * kMiB, "*\n1 1 1 1 1\n-20\n2000\n100 100 1 0\n100 1 2 3 4\n",
         [&] { return CalFile_LoadTXLCal(location, levels); }, RC_TxLevelCalFileMissing},
        // Only ever looked for under the generic UID, so its own code is that of any file found.
        {CalFileKind::kCorrection, 64 * kKiB, "Clock\t5\nRecords\t1\n#\n1 2 3 4 5 6 7 8 9\n",
         [&] { return CalFile_LoadCorrection(location, correction); }, RC_IFCalFileMissing},
    };
    for (const auto& [kind, most_bytes, text, load, refused] : kinds) {
        const CalFileLocation where = kind == CalFileKind::kCorrection ? location.Generic() : location;
        const std::string name = CalFile_GetPath(where, kind).filename();
        SCOPED_TRACE(name);
        // A sound generic file lies ready, so falling back on it would show as another status than
        // the two expected below. For the correction kind it is the very file that the next step
        // overwrites.
        folder.Write(CalFile_GetPath(location.Generic(), kind).filename(), text);

        folder.WriteSparse(name, text, most_bytes);
        // RC_Ok stands for the device's own file; a generic one would give the code for a default.
        // The load also shows that the zeros behind the text do no harm.
        EXPECT_EQ(load(), RC_Ok);
        folder.WriteSparse(name, text, most_bytes + 1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(), refused);
        EXPECT_THAT(testing::internal::GetCapturedStderr(),
                    testing::HasSubstr("is larger than any such file"));
    }
}

TEST(CalFile, RewritingTheClockLeavesEveryOtherByte) {
    const ScratchDirectory folder;
    const CalFileLocation location{folder.Path(), 23, 1};
    folder.Write("023_ff00aa00_rfacal.txt", RfFile());
    // Only the generic file exists at this point, and the clock of a single device is not written
    // into it.
    EXPECT_EQ(CalFile_WriteRefClkFreq(location, 10e6), RC_RFCalFileMissing);

    // The new clock is written with six decimals, so 9'999'999.25 becomes 9999999.250000 and the
    // file may change its length.
    const std::string expected = Replaced(RfFile(), "10000012.5", "9999999.250000");
    // A missing entry is added in the place where the sample has it, so the result is the same as
    // for a replaced one.
    const std::string without_entry = Replaced(RfFile(), "*RefClkFreq\t10000012.5\n", "");
    // The second pair has a longer number in exponent form, which must go as a whole, with no
    // digits left behind. The CRLF pairs show that the line endings are kept and that an added
    // line gets the same ending.
    const std::pair<std::string, std::string> rewrites[] = {
        {RfFile(), expected},
        {Replaced(RfFile(), "10000012.5", "1.00000125000000000000e+7"), expected},
        {without_entry, expected},
        {WithCrLf(RfFile()), WithCrLf(expected)},
        {WithCrLf(without_entry), WithCrLf(expected)},
    };
    for (const auto& [before, after] : rewrites) {
        const auto path = folder.Write("023_1_rfacal.txt", before);
        EXPECT_EQ(CalFile_WriteRefClkFreq(location, 9'999'999.25), RC_Ok);
        EXPECT_EQ(ReadWholeFile(path, CalFile_MostBytes(CalFileKind::kRf)), after);
    }

    // The second of these loads, but would not with an entry added.
    for (const std::string& text : {std::string("no key"), std::string(300, 'x') + without_entry}) {
        const auto path = folder.Write("023_1_rfacal.txt", text);
        EXPECT_EQ(CalFile_WriteRefClkFreq(location, 10e6), RC_RFCalFileMissing);
        // A refused rewrite leaves the file byte for byte as it was.
        EXPECT_EQ(ReadWholeFile(path, CalFile_MostBytes(CalFileKind::kRf)), text);
    }
}

TEST(CalFile, TheBuildProvidesWhatTheVirtualInstrumentNeeds) {
    // The folder lies beside the one that holds the executable, not inside it. The default codes
    // below show that the generic files there were used for this UID.
    const CalFileLocation location{ExecutableDirectory().parent_path() / "CalFile", 0, 0x12345678};
    ReceiverCalibration calibration;
    ASSERT_EQ(CalFile_LoadRFACal(location, calibration), RC_RFCalDefaultUsed);
    ASSERT_EQ(CalFile_LoadIFACal(location, {}, calibration), RC_IFCalDefaultUsed);
    EXPECT_EQ(PlanIfDownload(calibration.ifa, 0).transfers.size(), 4U);

    RxGainResult gain;
    // The range runs from 9 kHz to 6 GHz, so the RF file must offer a gain state across all of it,
    // and the level of -3 must come back unchanged.
    EXPECT_EQ(Device_SelectRxGainState(calibration, {.start_hz = 9e3, .stop_hz = 6e9, .level_db = -3}, gain),
              RC_Ok);
    EXPECT_EQ(gain.level_db, -3);
}

}  // namespace
}  // namespace vexo::test
