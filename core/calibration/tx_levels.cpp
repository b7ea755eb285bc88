/*
 * Builds the transmitter's level table from the text of its file, with a small built-in table as
 * the fallback, and writes the counts and lists that open the instrument's copy. The parser goes
 * from free text to counts, lists, segments and entries, and compares the counts with each other
 * before it relies on them. The limits applied to the counts are also what keeps the encoded head
 * within its fixed size.
 */
#include "core/calibration/tx_levels.hpp"

#include <algorithm>
#include <string>

#include "core/calibration/scanner.hpp"
#include "support/wire.hpp"

namespace vexo {
namespace {

// The limits for segments, levels and temperatures match the room between the offsets in
// EncodeHead, so raising one means moving those.
constexpr std::int64_t kMaxFrequencies = 1000;
constexpr std::int64_t kMaxSegments = 8;
constexpr std::int64_t kMaxLevels = 31;
constexpr std::int64_t kMaxTemperatures = 11;
constexpr std::int64_t kMaxEntries = 18000;

// A "#" in the free text that opens the file announces the columns with measured levels.
bool ReadsMeasuredLevels(Scanner& scanner) {
    bool measured = false;
    // Starting from 0 lets the loop read its first character. A "#" counts only before the first
    // asterisk, and a text without an asterisk ends in the scanner's error.
    for (char character = 0; character != '*'; character = scanner.Character("a \"*\" before the counts")) {
        measured = measured || character == '#';
    }
    return measured;
}

// A count above its limit is cut to it.
std::size_t ReadCount(Scanner& scanner, std::string_view what, std::int64_t limit) {
    // Read with a sign, so that a negative count is refused instead of wrapping to a huge one.
    const auto count = scanner.Number<std::int64_t>(what);
    if (count < 1) scanner.Reject(std::string(what) + " to be at least 1");
    return static_cast<std::size_t>(std::min(count, limit));
}

std::vector<TxFreqSegment> ReadSegments(Scanner& scanner, std::size_t count, std::size_t frequency_count) {
    std::vector<TxFreqSegment> segments(count);
    std::size_t points = 0;
    for (TxFreqSegment& segment : segments) {
        // The file gives start, stop, points and step, which is not the order of the struct or of
        // the encoded head.
        segment.start_hz = scanner.Number<std::int64_t>("a segment's start");
        segment.stop_hz = scanner.Number<std::int64_t>("a segment's stop");
        segment.points = scanner.Number<std::int64_t>("a segment's point count", {0, kMaxFrequencies});
        segment.step_hz = scanner.Number<std::int64_t>("a segment's step");
        // With no point or a single one there is nothing to space, so any step will do.
        if (segment.points > 1 && segment.step_hz <= 0) scanner.Reject("a segment's step to be above 0");
        points += static_cast<std::size_t>(segment.points);
    }
    // The frequency count has already been cut to its limit. A file with 1001 frequencies in
    // segments of 600 and 401 points is therefore refused here.
    if (points != frequency_count) scanner.Reject("the segments' points to add up to the frequency count");
    return segments;
}

TxLevelEntry ReadEntry(Scanner& scanner, bool measured) {
    TxLevelEntry entry;
    // The segments already give the frequency, so this one is only passed.
    scanner.Number<std::int64_t>("an entry's frequency");
    if (measured) {
        const auto nominal_dbm = static_cast<float>(scanner.Number<std::int64_t>("a nominal level"));
        scanner.Number<std::int64_t>("an entry's spare value");
        const auto thousandths = static_cast<double>(scanner.Number<std::int64_t>("a measured level"));
        // The measured level comes in thousandths of a dB and the nominal one in whole dB: -9800
        // against -10 gives a fine value of 0.2.
        entry.fine_db = static_cast<float>(thousandths / 1000) - nominal_dbm;
    }
    for (std::uint8_t& code : entry.codes) {
        code = static_cast<std::uint8_t>(scanner.Number<std::int64_t>("a level code"));
    }
    return entry;
}

}  // namespace

// Two entries over two frequencies make StoredLevelCount 1, although two levels are named. The
// first codes, 10 and 50, stand for 2.5 and 12.5 dB at 1 and 2 GHz, and the one temperature is 40
// degrees.
TxlCalData BuiltInTxLevels() {
    constexpr std::int64_t kGigahertz = 1'000'000'000;
    return {
        .frequency_count = 2,
        .segments = {{.start_hz = kGigahertz, .step_hz = kGigahertz, .points = 2, .stop_hz = 2 * kGigahertz}},
        .levels_dbm = {-20, -10},
        .temperatures = {4000},
        .entries = {{{.codes = {10, 10, 10, 3}}, {.codes = {50, 10, 10, 3}}}}};
}

TxlCalData ParseTxLevelFile(std::string_view text) {
    Scanner scanner(text);
    const bool measured = ReadsMeasuredLevels(scanner);

    TxlCalData data;
    data.frequency_count = ReadCount(scanner, "the frequency count", kMaxFrequencies);
    const std::size_t segments = ReadCount(scanner, "the segment count", kMaxSegments);
    const std::size_t levels = ReadCount(scanner, "the level count", kMaxLevels);
    const std::size_t temperatures = ReadCount(scanner, "the temperature count", kMaxTemperatures);
    const std::size_t entry_count = ReadCount(scanner, "the entry count", kMaxEntries);
    // The stated entry count was cut to 18000, so a larger grid always fails here: 1000
    // frequencies at 19 levels would need 19000.
    if (entry_count != data.frequency_count * levels) scanner.Reject("an entry for each frequency and level");

    data.levels_dbm = scanner.Numbers<std::int32_t>(levels, "a level");
    data.temperatures = scanner.Numbers<std::int32_t>(temperatures, "a temperature");
    data.segments = ReadSegments(scanner, segments, data.frequency_count);
    data.entries.resize(temperatures);
    // The file holds one full block of entries for each temperature. Each entry is read before it
    // is added, so a false count fails at the end of the text without taking memory for the rest.
    for (auto& entries : data.entries) {
        while (entries.size() < entry_count) entries.push_back(ReadEntry(scanner, measured));
    }
    // With entries to spare a count is wrong, and codes would stand at the wrong level or temperature.
    if (scanner.TryNumber<std::int64_t>()) scanner.Reject("no more entries than the counts give");
    return data;
}

Status CalFile_LoadTXLCal(const CalFileLocation& location, TxlCalData& data) {
    // Set first, so that the built-in table stays in place if no text is parsed or the parser
    // throws.
    data = BuiltInTxLevels();
    return CalFile_Load(location, CalFileKind::kTxLevel, {RC_TxLevelCalDefaultUsed, RC_TxLevelCalFileMissing},
                        [&](std::string_view text) { data = ParseTxLevelFile(text); });
}

// The five counts fill the first 20 bytes. Up to 31 levels then reach 144, up to 11 temperatures
// end at 188, and up to 8 segments of 32 bytes run from 192 to 448. What the lists do not fill
// stays zero. There must be at least one temperature, as EntryCount looks at the first one's
// entries.
std::array<std::uint8_t, TxlCalData::kHeadWireSize> EncodeHead(const TxlCalData& data) {
    std::array<std::uint8_t, TxlCalData::kHeadWireSize> bytes{};
    const WireWriter field(bytes);
    field(0, static_cast<std::uint32_t>(data.frequency_count));
    field(4, static_cast<std::uint32_t>(data.segments.size()));
    field(8, static_cast<std::uint32_t>(data.levels_dbm.size()));
    field(12, static_cast<std::uint32_t>(data.temperatures.size()));
    field(16, static_cast<std::uint32_t>(data.EntryCount()));
    for (std::size_t index = 0; index < data.levels_dbm.size(); ++index) {
        field(20 + 4 * index, data.levels_dbm[index]);
    }
    for (std::size_t index = 0; index < data.temperatures.size(); ++index) {
        field(144 + 4 * index, data.temperatures[index]);
    }
    for (std::size_t index = 0; index < data.segments.size(); ++index) {
        const TxFreqSegment& segment = data.segments[index];
        field(192 + 32 * index,
              std::array{segment.start_hz, segment.step_hz, segment.points, segment.stop_hz});
    }
    return bytes;
}

}  // namespace vexo
