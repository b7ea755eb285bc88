#include "core/calibration/cal_file.hpp"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "core/calibration/scanner.hpp"
#include "support/files.hpp"
#include "support/text.hpp"

namespace vexo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderName = "CalFile";

const char* Suffix(CalFileKind kind) {
    switch (kind) {
        case CalFileKind::kRf: return "_rfacal.txt";
        case CalFileKind::kVnaKit: return "_vck.txt";
        case CalFileKind::kVnaTerms: return "_vcr.txt";
        case CalFileKind::kTxLevel: return "_txlcal.txt";
        case CalFileKind::kIq: return "_iqcal.txt";
        case CalFileKind::kCorrection: return "_correct.txt";
        case CalFileKind::kIf: break;
    }
    return "_ifacal.txt";
}

}  // namespace

fs::path CalFile_DefaultDirectory() {
    const fs::path library = LibraryDirectory();
    std::error_code ignored;
    if (!library.empty() && fs::is_directory(library / kFolderName, ignored)) return library / kFolderName;

    // With both folders unknown, the root keeps the host's working directory out of the matter.
    return "/" / ExecutableDirectory() / kFolderName;
}

fs::path CalFile_GetPath(const CalFileLocation& location, CalFileKind kind) {
    std::array<char, 64> name{};
    std::snprintf(name.data(), name.size(), "%03u_%" PRIx64 "%s", unsigned{location.model}, location.uid,
                  Suffix(kind));
    return location.directory / name.data();
}

bool CalFile_Parse(const fs::path& path, std::string_view text, const CalFileParser& parse) {
    try {
        parse(text);
        return true;
    } catch (const CalFileError& error) {
        Complain(path.string() + ", " + error.what());
        return false;
    }
}

Status CalFile_Load(const CalFileLocation& location, CalFileKind kind, CalFileCodes codes,
                    const CalFileParser& parse) {
    const std::pair<fs::path, Status> candidates[] = {
        {CalFile_GetPath(location, kind), RC_Ok},
        {CalFile_GetPath(location.Generic(), kind), codes.generic},
    };
    for (const auto& [path, code] : candidates) {
        if (const auto text = ReadWholeFile(path)) {
            return CalFile_Parse(path, *text, parse) ? code : codes.missing;
        }
    }
    return codes.missing;
}

}  // namespace vexo
