// The IF calibration file: filter flatness, IF gain, and the receiver's frequency plan.
#pragma once

#include <string_view>

#include "core/bus/model_traits.hpp"
#include "core/calibration/cal_file.hpp"
#include "core/calibration/receiver_calibration.hpp"

namespace vexo {

struct IfCalOptions {
    bool old_firmware = false;     // it expects a unity table first in group A, and has no extended tables
    bool smooth_response = false;  // the model uses a smoothed response at wide resolution bandwidths
};

inline IfCalOptions IfCalOptionsOf(const ModelTraits& traits) {
    return {.old_firmware = traits.firmware.old_if_tables,
            .smooth_response = traits.receiver.smooths_if_response};
}

// Sets `ifa` and this file's share of the two strategies, or throws CalFileError and changes nothing.
void ParseIfCalFile(std::string_view text, IfCalOptions options, ReceiverCalibration& calibration);

// RC_Ok, RC_IFCalDefaultUsed, or RC_IFCalFileMissing with nothing changed.
Status CalFile_LoadIFACal(const CalFileLocation& location, IfCalOptions options,
                          ReceiverCalibration& calibration);

}  // namespace vexo
