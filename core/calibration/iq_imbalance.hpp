// The IQ calibration file, and the quadrature correction (QDC) terms that it gives.
#pragma once

#include <string_view>

#include "core/calibration/cal_file.hpp"
#include "core/calibration/receiver_calibration.hpp"

namespace vexo {

// Throws CalFileError.
IqCalData ParseIqCalFile(std::string_view text);

// RC_Ok or RC_IQCalDefaultUsed. Without a usable file nothing changes, and a model for which it is
// `required` gets RC_IQCalFileMissing instead.
Status CalFile_LoadIQCal(const CalFileLocation& location, bool required, ReceiverCalibration& calibration);

// Neutral unless set.
struct QdcTerms {
    float first = 1;
    float second = 1;
    float third = 0;
};

// Where this is false the terms are neutral, and the instrument is not asked for its temperature.
bool HasQdcCorrection(const ReceiverCalibration& calibration, double frequency_hz);

// The terms of the nearest temperature and the next calibrated frequency up.
QdcTerms LookUpQdcTerms(const ReceiverCalibration& calibration, double frequency_hz, Temperature temperature);

}  // namespace vexo
