// The set of calibration files that an instrument leaves the factory with.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "simulator/receiver/cal_files.hpp"

namespace vexo::sim {

// `kind` is "rfacal", "ifacal", "iqcal" and so on.
std::string CalFileName(const Identity& identity, std::string_view kind, const CalFileOptions& options = {});

// Writes the RF and IF files, and any others that the model has. Throws when it cannot.
void WriteCalFiles(const Hardware& hardware, const std::filesystem::path& directory,
                   const CalFileOptions& options = {});

}  // namespace vexo::sim
