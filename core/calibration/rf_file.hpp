// The RF calibration file: bands, gain states, the RF response and the reference clock.
#pragma once

#include <string_view>

#include "core/calibration/cal_file.hpp"
#include "core/calibration/receiver_calibration.hpp"
#include "support/numeric.hpp"

namespace vexo {

// What the file's reference clock is held to when it is read.
inline constexpr Range kRefClockRangeHz{9'999'000.0, 10'001'000.0};

// A calibration with nothing in it but this file. Throws CalFileError.
ReceiverCalibration ParseRfCalFile(std::string_view text);

// Starts `calibration` afresh, so it comes before the other files.
// RC_Ok, RC_RFCalDefaultUsed, or RC_RFCalFileMissing with nothing changed.
Status CalFile_LoadRFACal(const CalFileLocation& location, ReceiverCalibration& calibration);

// Stores the reference clock in the instrument's own file and leaves every other byte of it as it is.
// RC_RFCalFileMissing if that cannot be done; the generic file is never written.
Status CalFile_WriteRefClkFreq(const CalFileLocation& location, double frequency_hz);

}  // namespace vexo
