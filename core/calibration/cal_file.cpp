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

constexpr std::uintmax_t kKiB = 1024;
constexpr std::uintmax_t kMiB = 1024 * kKiB;

// What a file of each kind may hold, at up to 32 characters a value (a double in full is 24).
// 600 IF flatness tables (50 temperatures of 8 + 4) of the 2048 points that the instrument takes: 39 MB.
constexpr std::uintmax_t kMostIfBytes = 64 * kMiB;
// 2,700 curves (6 gain states, 30 bands, 15 steps) at 150 temperatures, of some 20 points each: 260 MB.
constexpr std::uintmax_t kMostRfBytes = 256 * kMiB;
// 10,000 points of nine 64-bit integers, at 20 digits and a separator each: 1.9 MB.
constexpr std::uintmax_t kMostVnaBytes = 4 * kMiB;
// 11 temperatures of 18,000 entries of eight 64-bit integers, at 20 digits and a separator each: 33 MB.
constexpr std::uintmax_t kMostTxLevelBytes = 64 * kMiB;
// Two terms at 50 temperatures and the frequencies, 101 lists of some 5,000 values: 16 MB.
constexpr std::uintmax_t kMostIqBytes = 16 * kMiB;
// 100 records of nine values, and a few lines of headings: 29 KB.
constexpr std::uintmax_t kMostCorrectionBytes = 64 * kKiB;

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

std::uintmax_t CalFile_MostBytes(CalFileKind kind) {
    switch (kind) {
        case CalFileKind::kRf: return kMostRfBytes;
        case CalFileKind::kVnaKit:
        case CalFileKind::kVnaTerms: return kMostVnaBytes;
        case CalFileKind::kTxLevel: return kMostTxLevelBytes;
        case CalFileKind::kIq: return kMostIqBytes;
        case CalFileKind::kCorrection: return kMostCorrectionBytes;
        case CalFileKind::kIf: break;
    }
    return kMostIfBytes;
}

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
                    const CalFileParser& parse, const std::function<void()>& if_none) {
    const std::pair<fs::path, Status> candidates[] = {
        {CalFile_GetPath(location, kind), RC_Ok},
        {CalFile_GetPath(location.Generic(), kind), codes.generic},
    };
    for (const auto& [path, code] : candidates) {
        FileRefusal refusal = FileRefusal::kNone;
        if (const auto text = ReadWholeFile(path, CalFile_MostBytes(kind), &refusal)) {
            return CalFile_Parse(path, *text, parse) ? code : codes.missing;
        }
        if (refusal == FileRefusal::kTooLarge) {
            Complain(path.string() + " is larger than any such file, " +
                     std::to_string(CalFile_MostBytes(kind)) + " bytes");
            return codes.missing;
        }
    }
    if (if_none) if_none();
    return codes.missing;
}

}  // namespace vexo
