#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "simulator/receiver/hardware.hpp"

// The factory's part: calibration files that hold the inverse of the hardware's response.
namespace vexo::sim {

struct CalFileOptions {
    bool generic = false;  // named for every instrument of the model rather than for this one
    bool crlf = false;
    std::optional<double> ref_clock_hz = 10e6;  // without one the RF file has no such entry
};

std::string RfCalText(const Hardware& hardware, const CalFileOptions& options = {});
std::string IfCalText(const Hardware& hardware, const CalFileOptions& options = {});
std::string IqCalText(const Hardware& hardware, const CalFileOptions& options = {});

// `kind` is "rfacal", "ifacal", "iqcal" and so on.
std::string CalFileName(const Identity& identity, std::string_view kind, const CalFileOptions& options = {});

// Writes the RF and IF files, and any others that the model has. Throws when it cannot.
void WriteCalFiles(const Hardware& hardware, const std::filesystem::path& directory,
                   const CalFileOptions& options = {});

}  // namespace vexo::sim
