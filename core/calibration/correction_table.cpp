/*
 * Turns the text of a correction file into a clock and a list of records, and loads the generic
 * file through the shared calibration loader.
 */
#include "core/calibration/correction_table.hpp"

#include "core/calibration/scanner.hpp"

namespace vexo {
namespace {

constexpr std::int64_t kMaxRecords = 100;

CorrectionRecord ReadRecord(Scanner& scanner) {
    // The number is read only to move past it: records keep the order of the file.
    scanner.Number<std::uint16_t>("a record number");
    // Braced initialisers run from left to right, so the order of the fields here is the order of
    // the columns.
    return {.freq_low_hz = scanner.Number<std::uint64_t>("a low frequency"),
            .freq_high_hz = scanner.Number<std::uint64_t>("a high frequency"),
            .power_low_dbm = scanner.Number<double>("a low power"),
            .power_high_dbm = scanner.Number<double>("a high power"),
            .temp_low_celsius = scanner.Number<std::int16_t>("a low temperature"),
            .temp_high_celsius = scanner.Number<std::int16_t>("a high temperature"),
            .power_offset_db = scanner.Number<double>("a power offset"),
            .freq_offset_hz = scanner.Number<double>("a frequency offset")};
}

}  // namespace

CorrectionTable ParseCorrectionFile(std::string_view text) {
    Scanner scanner(text);
    CorrectionTable table;
    scanner.ResumeAfter('\t');
    table.ref_clock_hz = scanner.TryNumber<double>().value_or(kNominalRefClockHz);
    scanner.ResumeAfter('\t');
    // Without a count the text is no correction file, and a load of nothing must not pass for one.
    const std::int64_t count = scanner.Number<std::int64_t>("the record count", {0, kMaxRecords});

    // The records start on the line after the one with the '#'.
    scanner.ResumeAfter('#');
    scanner.SkipLine();
    while (std::ssize(table.records) < count) table.records.push_back(ReadRecord(scanner));
    return table;
}

Status CalFile_LoadCorrection(const CalFileLocation& location, CorrectionTable& table) {
    // The lambda assigns only after a complete parse, so an exception leaves the caller's table as
    // it was.
    return CalFile_Load(
        location.Generic(), CalFileKind::kCorrection, {RC_Ok, RC_IFCalFileMissing},
        [&](std::string_view text) { table = ParseCorrectionFile(text); }, [&] { table = {}; });
}

}  // namespace vexo
