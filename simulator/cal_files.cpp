/*
 * Names an instrument's calibration files and writes them as text into one directory, which is
 * created if need be. The identity decides which files there are: RF and IF are written for every
 * model, the others where the matching hardware is present. A failed write throws and leaves the
 * earlier files in place.
 */
#include "simulator/cal_files.hpp"

#include <array>
#include <cstdio>

#include "simulator/files.hpp"
#include "simulator/transmitter/cal_files.hpp"

namespace vexo::sim {

std::string CalFileName(const Identity& identity, std::string_view kind, const CalFileOptions& options) {
    constexpr std::uint64_t kGenericUid = 0xFF00AA00;
    const unsigned long long uid = options.generic ? kGenericUid : identity.uid;
    std::array<char, 32> prefix{};
    // The number is lower-case hex without padding: model 60 with uid 0x0123456789ABCDEF and kind
    // "rfacal" gives "060_123456789abcdef_rfacal.txt".
    std::snprintf(prefix.data(), prefix.size(), "%03d_%llx_", identity.model, uid);
    return prefix.data() + std::string(kind) + ".txt";
}

void WriteCalFiles(const Hardware& hardware, const std::filesystem::path& directory,
                   const CalFileOptions& options) {
    const auto path = [&](const char* kind) { return directory / CalFileName(hardware.Id(), kind, options); };
    std::filesystem::create_directories(directory);
    WriteFile(path("rfacal"), RfCalText(hardware, options));
    WriteFile(path("ifacal"), IfCalText(hardware, options));
    if (hardware.Id().HasQuadratureMixer()) WriteFile(path("iqcal"), IqCalText(hardware, options));
    if (hardware.Id().HasTransmitter()) WriteFile(path("txlcal"), TxLevelCalText());
    if (hardware.Id().HasAnalyser()) {
        WriteFile(path("vck"), KitCalText());
        WriteFile(path("vcr"), StoredTermsCalText());
    }
}

}  // namespace vexo::sim
