// The receiver's calibration files, which hold the inverse of the hardware's response.
#pragma once

#include <optional>
#include <string>

#include "simulator/receiver/hardware.hpp"

namespace vexo::sim {

struct CalFileOptions {
    bool generic = false;  // named for every instrument of the model rather than for this one
    bool crlf = false;
    std::optional<double> ref_clock_hz = 10e6;  // without one the RF file has no such entry
};

std::string RfCalText(const Hardware& hardware, const CalFileOptions& options = {});
std::string IfCalText(const Hardware& hardware, const CalFileOptions& options = {});
std::string IqCalText(const Hardware& hardware, const CalFileOptions& options = {});

}  // namespace vexo::sim
