#include "core/calibration/vna_table.hpp"

#include <cmath>
#include <limits>

#include "core/calibration/scanner.hpp"

namespace vexo {
namespace {

constexpr std::int64_t kHzPerKhz = 1000;
constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
constexpr double kMillion = 1e6;

// The real and the imaginary part of each value, and what a written file has after each.
constexpr std::int64_t kColumns = 8;
constexpr std::array<std::string_view, kColumns> kSeparators{"\t", "\t", "\t", "\t", "\t", "   ", "\t", "\n"};

std::int64_t ReadKhz(Scanner& scanner, std::string_view what) {
    return kHzPerKhz * scanner.Number<std::int64_t>(what, {-kLargest / kHzPerKhz, kLargest / kHzPerKhz});
}

VnaCalRow ReadRow(Scanner& scanner, std::int64_t columns, VnaCalRow row) {
    scanner.Number<std::int64_t>("a point's frequency");
    for (std::int64_t column = 0; column < columns; ++column) {
        const double part = static_cast<double>(scanner.Number<std::int64_t>("a whole number")) / kMillion;
        if (column >= kColumns) continue;
        std::complex<double>& value = row[column / 2];
        column % 2 == 0 ? value.real(part) : value.imag(part);
    }
    return row;
}

}  // namespace

VnaCalTable ParseVnaCalFile(std::string_view text, const VnaCalRow& defaults) {
    Scanner scanner(text);
    VnaCalTable table{.start_hz = ReadKhz(scanner, "the start frequency"),
                      .step_hz = ReadKhz(scanner, "the frequency step")};
    const auto points = scanner.Number<std::int64_t>("the point count", {0, VnaCalTable::kMaxPoints});
    const auto columns = scanner.Number<std::int64_t>("the column count", {0, kLargest});
    while (std::ssize(table.rows) < points) table.rows.push_back(ReadRow(scanner, columns, defaults));
    return table;
}

std::optional<std::string> FormatVnaCalFile(const VnaCalTable& table) {
    const auto khz = [](std::int64_t frequency_hz) {
        return std::to_string(frequency_hz / kHzPerKhz) + '\t';
    };
    std::string text = khz(table.start_hz) + khz(table.step_hz) + std::to_string(table.rows.size()) + '\t' +
                       std::to_string(kColumns) + '\n';

    for (std::int64_t point = 0; point < std::ssize(table.rows); ++point) {
        text += khz(table.start_hz + point * table.step_hz);
        for (std::int64_t column = 0; column < kColumns; ++column) {
            const std::complex<double> value = table.rows[point][column / 2];
            const double millionths = std::trunc((column % 2 == 0 ? value.real() : value.imag()) * kMillion);
            if (!(std::abs(millionths) <= std::numeric_limits<std::int32_t>::max())) return std::nullopt;
            text += std::to_string(Truncate<std::int32_t>(millionths));
            text += kSeparators[column];
        }
    }
    return text;
}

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
