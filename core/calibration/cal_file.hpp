// Where an instrument's calibration files are, and which of them serves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "support/status.hpp"

namespace vexo {

enum class CalFileKind { kIf, kRf, kVnaKit, kVnaTerms, kTxLevel, kIq, kCorrection };

// Files under this UID serve every instrument of a model that has none of its own.
inline constexpr std::uint64_t kGenericCalUID = 0xff00aa00;

inline constexpr double kNominalRefClockHz = 10e6;

struct CalFileLocation {
    std::filesystem::path directory;
    std::uint16_t model = 0;
    std::uint64_t uid = 0;

    CalFileLocation Generic() const { return {directory, model, kGenericCalUID}; }
};

// `CalFile` beside the library if there is such a folder, else beside the executable.
std::filesystem::path CalFile_DefaultDirectory();

std::filesystem::path CalFile_GetPath(const CalFileLocation& location, CalFileKind kind);

// The largest file of a kind that is read. A larger one is refused before any of it is read.
std::uintmax_t CalFile_MostBytes(CalFileKind kind);

// Takes the text of a file. Either keeps what is in it, or throws CalFileError and keeps nothing.
using CalFileParser = std::function<void(std::string_view)>;

// Runs `parse` on the text of the file at `path`. False, with a line on standard error, if it is refused.
[[nodiscard]] bool CalFile_Parse(const std::filesystem::path& path, std::string_view text,
                                 const CalFileParser& parse);

struct CalFileCodes {
    Status generic;
    Status missing;
};

// Parses the instrument's own file (RC_Ok), or failing to open that, the generic one. A damaged or too large
// file counts as missing, and a line on standard error says why: generic values must not quietly stand in for
// it. `if_none` runs only when neither file is there, and is the one change that a refused file allows.
Status CalFile_Load(const CalFileLocation& location, CalFileKind kind, CalFileCodes codes,
                    const CalFileParser& parse, const std::function<void()>& if_none = {});

}  // namespace vexo
