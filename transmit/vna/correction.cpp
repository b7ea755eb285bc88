/*
 * Holds the analyser's calibration and applies it to raw ratios point by point. The stored
 * standards and the kit's true values, resampled onto the sweep's grid, yield the error terms that
 * Apply uses, and Save and Load exchange those terms with a file. Rows are matched by point index
 * alone, so the standards have to be stored for the same grid that ComputeTerms is given.
 */
#include "transmit/vna/correction.hpp"

#include <limits>
#include <utility>

#include "support/files.hpp"
#include "support/numeric.hpp"
#include "support/text.hpp"
#include "transmit/vna/error_terms.hpp"
#include "transmit/vna/profile.hpp"

namespace vexo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// NaN passes through the arithmetic of VNA_ComputeErrorTerms, so a missing standard shows up there
// as a term that is not finite.
constexpr VnaCalRow kNotMeasured{kNaN, kNaN, kNaN, kNaN};

VnaCalRow RowOr(const std::vector<VnaCalRow>& rows, std::size_t index, const VnaCalRow& otherwise) {
    return index < rows.size() ? rows[index] : otherwise;
}

// Rows are added but never removed: after 201 points, a sweep of 101 leaves the last 100 rows as
// they were.
void GrowTo(std::vector<VnaCalRow>& rows, std::size_t count, const VnaCalRow& filler) {
    if (rows.size() < count) rows.resize(count, filler);
}

bool Refuse(const std::filesystem::path& path, std::string_view reason) {
    Complain(path.string() + ' ' + std::string(reason));
    return false;
}

}  // namespace

// A missing table becomes an empty one. KitAt treats an empty kit as ideal, and Apply returns the
// raw ratio where there are no terms.
VnaCorrection::VnaCorrection(VnaCalData files)
    : kit_(std::move(files.kit).value_or(VnaCalTable{})),
      terms_(std::move(files.stored_terms).value_or(VnaCalTable{})) {}

void VnaCorrection::StoreStandard(std::uint32_t standard, std::size_t index, std::complex<double> raw) {
    // The standard is used as a column of the row below, so this check also keeps the index in
    // range.
    if (standard > VNA_Standard_Through) return;
    // Points may come in any order: storing index 5 first creates rows 0 to 4 as not measured.
    GrowTo(standards_, index + 1, kNotMeasured);
    standards_[index][standard] = raw;
}

void VnaCorrection::ComputeTerms(const VNA_Info& sweep) {
    // The kit has to be on the sweep's grid first, as the loop reads one kit row for each point.
    VNA_ResampleCalibration(sweep);
    kit_follows_grid_ = false;
    terms_.start_hz = Truncate<std::int64_t>(sweep.StartFreq);
    terms_.step_hz = Truncate<std::int64_t>(sweep.StepFreq);
    terms_.points = sweep.Points;
    GrowTo(terms_.rows, sweep.Points, kNeutralTerms);
    for (std::int32_t index = 0; index < sweep.Points; ++index) {
        terms_.rows[index] =
            VNA_ComputeErrorTerms(RowOr(standards_, index, kNotMeasured), kit_on_grid_[index]);
    }
}

void VnaCorrection::NoteGrid(const VNA_Info& sweep) {
    // Without terms Apply corrects nothing, so resampling can wait until ComputeTerms or Load does
    // it.
    if (kit_follows_grid_ && !terms_.rows.empty()) VNA_ResampleCalibration(sweep);
}

std::complex<double> VnaCorrection::Apply(std::complex<double> raw, std::size_t index,
                                          std::uint32_t mode) const {
    // With 101 rows of terms, index 101 and above come back uncorrected.
    if (index >= terms_.rows.size()) return raw;
    if (mode != VNA_MeasurementMode_Through) return CorrectReflection(raw, terms_.rows[index]);
    return CorrectTransmission(raw, terms_.rows[index], RowOr(kit_on_grid_, index, kIdealKit));
}

bool VnaCorrection::Save(const std::filesystem::path& path) const {
    // The text is complete before the file is touched, so a term that cannot be formatted leaves
    // an existing file alone.
    const std::optional<std::string> text = FormatVnaCalFile(terms_);
    if (!text) return Refuse(path, "is not written: an error term is too large for it");
    return ReplaceFile(path, *text) || Refuse(path, "cannot be written");
}

bool VnaCorrection::Load(const std::filesystem::path& path, const VNA_Info& sweep) {
    FileRefusal refusal = FileRefusal::kNone;
    const std::optional<std::string> text =
        ReadWholeFile(path, CalFile_MostBytes(CalFileKind::kVnaTerms), &refusal);
    if (refusal == FileRefusal::kTooLarge) return Refuse(path, "is larger than any file of error terms");
    if (!text) return Refuse(path, "cannot be read");
    return CalFile_Parse(path, *text, [&](std::string_view contents) {
        // The current terms are passed to the parser and replaced once it has returned.
        terms_ = ParseSavedTerms(contents, terms_);
        VNA_ResampleCalibration(sweep);
        // With no points configured, the loaded terms belong to no grid yet, so later
        // configurations go on resampling the kit.
        kit_follows_grid_ = sweep.Points == 0;
    });
}

void VnaCorrection::VNA_ResampleCalibration(const VNA_Info& sweep) {
    GrowTo(kit_on_grid_, sweep.Points, kIdealKit);
    for (std::int32_t index = 0; index < sweep.Points; ++index) {
        kit_on_grid_[index] = KitAt(kit_, FrequencyAt(sweep, index));
    }
}

}  // namespace vexo
