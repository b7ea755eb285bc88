/*
 * Expands a short text into the longer file that it stands for. Longhand goes through the bytes
 * once and copies the plain ones, but a ditto goes to RepeatLastLine, which works on the output so
 * far, and a byte above 127 trades its word for an entry of kEdges.
 */
#include "fuzz/harness/shorthand.hpp"

#include <algorithm>
#include <array>

#include "core/calibration/receiver_calibration.hpp"

namespace vexo::fuzz {
namespace {

constexpr std::size_t kLongestFile = 200'000;
constexpr std::string_view kSpaces = " \t\r\n";

constexpr std::array kEdges{"0",
                            "1",
                            "-1",
                            "2",
                            "255",
                            "32767",
                            "-32768",
                            "65535",
                            "4194304",
                            "2147483647",
                            "-2147483648",
                            "4294967295",
                            "9223372036854775",
                            "4611686018427387903",
                            "9223372036854775807",
                            "-9223372036854775808",
                            "1e-45",
                            "3.4e38",
                            "-3.4e38",
                            "1.7e308"};

void RepeatLastLine(std::string& file) {
    // The search starts before the final newline, so the line keeps its own. In an empty file the
    // subtraction wraps, nothing is found, and the line is empty.
    const std::string line = file.substr(file.rfind('\n', file.size() - 2) + 1);
    for (std::size_t point = 1; point < IfaCalData::kDownloadPoints && file.size() < kLongestFile; ++point) {
        file += line;
    }
}

}  // namespace

std::string Longhand(std::string_view text) {
    std::string file;
    for (std::size_t position = 0; position < text.size(); ++position) {
        const auto byte = static_cast<unsigned char>(text[position]);
        if (byte == kDitto) {
            RepeatLastLine(file);
        } else if (byte > 127) {
            // The part of the word already copied goes, and the rest is skipped. Byte 128 picks
            // entry 128 % 20 = 8, so a 12 followed by it becomes 4194304.
            file.erase(file.find_last_of(kSpaces) + 1);
            file += kEdges[byte % kEdges.size()];
            position = std::min(text.find_first_of(kSpaces, position), text.size()) - 1;
        } else {
            file += text[position];
        }
    }
    return file;
}

}  // namespace vexo::fuzz
