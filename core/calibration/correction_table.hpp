// The measurement correction file: offsets for the result of a peak search.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/calibration/cal_file.hpp"

namespace vexo {

// It applies above each low bound, and up to and including each high one.
struct CorrectionRecord {
    std::uint64_t freq_low_hz = 0;
    std::uint64_t freq_high_hz = 0;
    double power_low_dbm = 0;
    double power_high_dbm = 0;
    std::int16_t temp_low_celsius = 0;
    std::int16_t temp_high_celsius = 0;
    double power_offset_db = 0;
    double freq_offset_hz = 0;
};

struct CorrectionTable {
    double ref_clock_hz = kNominalRefClockHz;
    std::vector<CorrectionRecord> records;
};

// A clock that cannot be read keeps its default. Throws CalFileError for a bad count or record.
CorrectionTable ParseCorrectionFile(std::string_view text);

// There is only a generic file. RC_Ok, or RC_IFCalFileMissing: with `table` as it is before any load if
// there is no file, and unchanged if the file is refused.
Status CalFile_LoadCorrection(const CalFileLocation& location, CorrectionTable& table);

}  // namespace vexo
