/*
 * Converts between text and tables of four complex values per frequency point, with frequencies in
 * whole kilohertz and values in whole millionths. One reader serves both calibration files and
 * saved terms, which differ in the rows it starts from and in whether other text may follow the
 * numbers. It places each number by a running count alone, so line breaks mean nothing to it.
 */
#include "core/calibration/vna_table.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "core/calibration/scanner.hpp"

namespace vexo {
namespace {

constexpr std::int64_t kHzPerKhz = 1000;
constexpr double kMillion = 1e6;

// The most that a header may state, so that the last point's frequency cannot overflow.
constexpr std::int64_t kLargest =
    std::numeric_limits<std::int64_t>::max() / kHzPerKhz / VnaCalTable::kMaxPoints;

// The real and the imaginary part of each value, and what a written file has after each.
constexpr std::int64_t kColumns = 8;
constexpr std::array<std::string_view, kColumns> kSeparators{"\t", "\t", "\t", "\t", "\t", "   ", "\t", "\n"};

std::int64_t ReadKhz(Scanner& scanner, std::string_view what) {
    // The start plus kMaxPoints - 1 steps is at most kMaxPoints times this bound, so the last
    // frequency still fits after the change to hertz.
    return kHzPerKhz * scanner.Number<std::int64_t>(what, {-kLargest, kLargest});
}

void SetColumn(VnaCalRow& row, std::int64_t column, double part) {
    // Even columns hold real parts and odd ones imaginary parts, so column 5 is the imaginary part
    // of value 2.
    std::complex<double>& value = row[column / 2];
    column % 2 == 0 ? value.real(part) : value.imag(part);
}

// Stores the numbers over `rows`, for as long as they come. A new row starts out as `defaults`.
VnaCalTable ReadTable(Scanner& scanner, std::vector<VnaCalRow> rows, const VnaCalRow& defaults) {
    VnaCalTable table{.start_hz = ReadKhz(scanner, "the start frequency"),
                      .step_hz = ReadKhz(scanner, "the frequency step"),
                      .points = scanner.Number<std::int64_t>("the point count", {0, VnaCalTable::kMaxPoints}),
                      .rows = std::move(rows)};
    // Each point begins with its frequency, which the header has already given.
    const auto numbers_per_point = 1 + scanner.Number<std::int64_t>("the column count", {0, kLargest});

    std::int64_t count = 0;
    // Ends at the first thing that is not a whole number, or at the end of the text. With 8
    // columns a point takes 9 numbers, so count 13 is point 1, column 3: the imaginary part of
    // that row's second value.
    for (; const auto number = scanner.TryNumber<std::int64_t>(); ++count) {
        const std::int64_t point = count / numbers_per_point;
        // -1 for the point's frequency, which is counted but not stored. Columns past the eighth
        // are treated the same way.
        const std::int64_t column = count % numbers_per_point - 1;
        if (point == VnaCalTable::kMaxPoints) scanner.Reject("no more points than a sweep may have");
        // The point rises by at most one from number to number, so adding a single row is always
        // enough. Rows passed in are overwritten in place, and columns the text lacks keep their
        // old values.
        if (point == std::ssize(table.rows)) table.rows.push_back(defaults);
        if (column >= 0 && column < kColumns) {
            SetColumn(table.rows[point], column, static_cast<double>(*number) / kMillion);
        }
    }
    // Points beyond the header's count are kept as rows, but fewer than it promises are an error.
    if (count < table.points * numbers_per_point) scanner.Reject("a whole number");
    return table;
}

}  // namespace

VnaCalTable ParseVnaCalFile(std::string_view text, const VnaCalRow& defaults) {
    Scanner scanner(text);
    return ReadTable(scanner, {}, defaults);
}

VnaCalTable ParseSavedTerms(std::string_view text, const VnaCalTable& previous) {
    Scanner scanner(text);
    // Starting from the previous rows means that those past the end of a shorter text survive.
    VnaCalTable terms = ReadTable(scanner, previous.rows, kNeutralTerms);
    // The reader's last attempt has already skipped trailing white space, so only other text is
    // refused here.
    if (!scanner.AtEnd()) scanner.Reject("a whole number");
    return terms;
}

std::optional<std::string> FormatVnaCalFile(const VnaCalTable& table) {
    const auto khz = [](std::int64_t frequency_hz) {
        // Whole kilohertz only: 1500 Hz is written as 1.
        return std::to_string(frequency_hz / kHzPerKhz) + '\t';
    };
    std::string text = khz(table.start_hz) + khz(table.step_hz) + std::to_string(table.points) + '\t' +
                       std::to_string(kColumns) + '\n';

    // `rows` must hold at least `points` rows.
    for (std::int64_t point = 0; point < table.points; ++point) {
        text += khz(table.start_hz + point * table.step_hz);
        for (std::int64_t column = 0; column < kColumns; ++column) {
            const std::complex<double> value = table.rows[point][column / 2];
            // Cut towards zero, so 0.1234567 is written as 123456.
            const double millionths = std::trunc((column % 2 == 0 ? value.real() : value.imag()) * kMillion);
            // Written as a negated comparison so that NaN is refused as well. The largest part
            // that passes is about 2147.48.
            if (!(std::abs(millionths) <= std::numeric_limits<std::int32_t>::max())) return std::nullopt;
            text += std::to_string(Truncate<std::int32_t>(millionths));
            text += kSeparators[column];
        }
    }
    return text;
}

// Only the kit is replaced, and only once its text has been parsed. Columns the file lacks come
// from the ideal kit, while CalFile_LoadVCR fills them from the neutral terms.
Status CalFile_LoadVCK(const CalFileLocation& location, VnaCalData& data) {
    return CalFile_Load(location, CalFileKind::kVnaKit, {RC_VCKCalDefaultUsed, RC_VCKCalFileMissing},
                        [&](std::string_view text) { data.kit = ParseVnaCalFile(text, kIdealKit); });
}

Status CalFile_LoadVCR(const CalFileLocation& location, VnaCalData& data) {
    return CalFile_Load(
        location, CalFileKind::kVnaTerms, {RC_VCRCalDefaultUsed, RC_VCRCalFileMissing},
        [&](std::string_view text) { data.stored_terms = ParseVnaCalFile(text, kNeutralTerms); });
}

}  // namespace vexo
