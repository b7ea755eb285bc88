// The network analyser's two kinds of table, which share a file format: the true values of the calibration
// kit, and a set of error terms.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/calibration/cal_file.hpp"

namespace vexo {

// A kit: the three reflection standards and the through.
// Terms: directivity, source match, reflection tracking and through tracking.
using VnaCalRow = std::array<std::complex<double>, 4>;

inline constexpr VnaCalRow kIdealKit{1.0, -1.0, 0.0, 1.0};
inline constexpr VnaCalRow kNeutralTerms{0.0, 0.0, 1.0, 1.0};

struct VnaCalTable {
    static constexpr std::int64_t kMaxPoints = 10000;

    std::int64_t start_hz = 0;
    std::int64_t step_hz = 0;     // from a file it may be anything, 0 included
    std::int64_t points = 0;      // of the grid, and so of a file that is written
    std::vector<VnaCalRow> rows;  // one for each point, and perhaps more
};

struct VnaCalData {
    std::optional<VnaCalTable> kit;
    std::optional<VnaCalTable> stored_terms;
};

// Columns that the file does not have keep the values of `defaults`. Text may follow the last point.
// Throws CalFileError.
VnaCalTable ParseVnaCalFile(std::string_view text, const VnaCalRow& defaults);

// For a file that the host names, which must be numbers to its end. The points and columns that it does not
// have stay as in `previous`. Throws CalFileError.
VnaCalTable ParseSavedTerms(std::string_view text, const VnaCalTable& previous);

// Nothing if a value does not fit the file's 32-bit millionths.
std::optional<std::string> FormatVnaCalFile(const VnaCalTable& table);

// RC_Ok, RC_VCKCalDefaultUsed, or RC_VCKCalFileMissing with nothing changed.
Status CalFile_LoadVCK(const CalFileLocation& location, VnaCalData& data);

// RC_Ok, RC_VCRCalDefaultUsed, or RC_VCRCalFileMissing with nothing changed.
Status CalFile_LoadVCR(const CalFileLocation& location, VnaCalData& data);

}  // namespace vexo
