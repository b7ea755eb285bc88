/*
 * Turns the text of an RF calibration file into a ReceiverCalibration, and can store a new
 * reference clock in such a file. Parsing is one forward pass in which later steps need what
 * earlier ones stored: the state and band counts bound the gain tables, and the curve counts and
 * the bands' grids together settle where each curve lies and how many values a temperature brings.
 * Bad input leaves the parser as a CalFileError from the scanner. The writing path edits the text
 * in memory, reads the clock back with the parser's own steps, and only then replaces the file.
 */
#include "core/calibration/rf_file.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "core/calibration/scanner.hpp"
#include "support/files.hpp"
#include "support/text.hpp"

namespace vexo {
namespace {

constexpr std::string_view kRefClockKey = "*RefClkFreq";

// Far more than any real band has. A band without curves could otherwise claim any number.
constexpr Range<std::uint32_t> kGridPoints{0, 1 << 22};

using CurveCounts = PerStateAndBand<std::uint8_t>;

// Passes the first key, and tells whether it is the optional one of the reference clock.
bool OpensWithRefClock(Scanner& scanner) {
    // SkipTo fails when there is nothing to take, so a text that begins with the asterisk itself
    // gives false here.
    scanner.SkipTo('*');
    return scanner.Label().starts_with(kRefClockKey);
}

// Gives each curve its place and returns how many values they make. A gain step without a curve of its own
// shares the last one before it, even if that is another band's.
std::uint64_t LayOutCurves(std::size_t state_count, const CurveCounts& counts, RfCurveLayout& layout) {
    // With 5 points in band 0 and two curves there, steps 0 and 1 get offsets 0 and 5, and the
    // remaining steps keep 5. If band 1 has no curve, all its steps get 5 too. The next curve
    // starts at 10. The grids must be complete before this runs, as their point counts are the
    // curve lengths.
    std::size_t offset = 0;
    std::size_t end = 0;
    for (std::size_t state = 0; state < state_count; ++state) {
        for (std::size_t band = 0; band < layout.grids.size(); ++band) {
            for (std::size_t step = 0; step < RfCurveLayout::kMaxSteps; ++step) {
                if (step < counts[state][band]) {
                    offset = end;
                    end += layout.grids[band].points;
                }
                layout.offsets[state][band][step] = offset;
            }
        }
    }
    return end;
}

std::uint64_t TotalPoints(const RfCurveLayout& layout) {
    std::uint64_t total = 0;
    for (const RfGrid& grid : layout.grids) total += grid.points;
    return total;
}

// Good for one text and one call: Parse can only be called on a temporary or moved parser, because
// it moves the results out of the members. The reading methods must run in the order of the file,
// since the scanner does not go back.
class RfFileParser {
public:
    explicit RfFileParser(std::string_view text) : scanner_(text) {}

    ReceiverCalibration Parse() && {
        ReadCounts();
        ReadGainTables();
        const Range<std::uint16_t> temperatures{0, kMaxCalTemperatures};
        // Only the lengths are settled here. ReadSet later runs over these lists to know how many
        // sets to read, and fills in the temperatures as it goes.
        rfa_.base_temperatures.resize(scanner_.Entry("the base temperature count", temperatures));
        rfa_.drift_temperatures.resize(scanner_.Entry("the drift temperature count", temperatures));
        ReadBands();
        ReadCurves();
        result_.rfa = std::move(rfa_);
        return std::move(result_);
    }

private:
    void ReadCounts() {
        // If the clock's entry is missing, this check has already passed the label of the state
        // count, and the number can be read at once. If it is there, that label still has to be
        // passed after the clock.
        if (OpensWithRefClock(scanner_)) {
            // A clock outside the range is moved to the nearer bound rather than refused:
            // 10,002,000 becomes 10,001,000.
            result_.ref_clock_hz = kRefClockRangeHz.Clamp(scanner_.Number<double>("the reference clock"));
            scanner_.Label();
        }
        rfa_.state_count = scanner_.Number<std::uint16_t>("the gain state count", {0, kMaxGainStates});
        // At most 6 after the check above, so the byte holds it. The band count below is held to
        // 30 in the same way.
        result_.gain_strategy.state_count = static_cast<std::uint8_t>(rfa_.state_count);
        result_.freq_strategy.band_count =
            static_cast<std::uint8_t>(scanner_.Entry<std::uint16_t>("the band count", {0, kMaxRxBands}));
    }

    // Passes the heading line, then reads state by state with the band running fastest. Cells
    // beyond the two counts keep their zeros.
    template <typename T>
    void ReadTable(PerStateAndBand<T>& table, const auto& read_value) {
        scanner_.SkipHeading('*');
        for (std::size_t state = 0; state < rfa_.state_count; ++state) {
            for (std::size_t band = 0; band < result_.freq_strategy.band_count; ++band) {
                table[state][band] = static_cast<T>(read_value());
            }
        }
    }

    void ReadGainTables() {
        RxGainStrategy& gain = result_.gain_strategy;
        // Read as 16 bits but held to 255, because the table stores bytes.
        const Range<std::uint16_t> steps{0, std::numeric_limits<std::uint8_t>::max()};
        // LayOutCurves gives out no more than kMaxSteps places, so a higher count would leave
        // curves without one.
        const Range<std::uint16_t> curves{0, RfCurveLayout::kMaxSteps};
        ReadTable(gain.step_count, [&] { return scanner_.Number("a gain step count", steps); });
        ReadTable(curve_counts_, [&] { return scanner_.Number("a curve count", curves); });
        ReadTable(gain.step_db, [&] { return scanner_.Number<float>("a gain step size"); });
        ReadTable(gain.max_level_dbm, [&] { return scanner_.Number<float>("a maximum level"); });
    }

    // A braced list is evaluated from left to right, so the order of the members is also the order
    // of reading: step first, then points.
    RfGrid ReadGrid(std::uint64_t start_hz) {
        return {.start_hz = start_hz,
                .step_hz = scanner_.Number<std::uint32_t>("a grid step"),
                .points = scanner_.Number("a grid's point count", kGridPoints)};
    }

    void ReadBands() {
        scanner_.SkipHeading('#');
        RxFreqStrategy& strategy = result_.freq_strategy;
        for (RxBand& band : std::span(strategy.bands).first(strategy.band_count)) {
            // Read only to get past it. A band's index comes from its position in the file.
            scanner_.Number<std::uint16_t>("a band number");
            const auto start_hz = scanner_.Number<std::uint64_t>("a band's start");
            band.start_hz = static_cast<std::int64_t>(start_hz);
            band.stop_hz = static_cast<std::int64_t>(scanner_.Number<std::uint64_t>("a band's stop"));
            // Each band adds one grid to both layouts, fine before coarse, so a grid's index is
            // its band's index. LayOutCurves depends on that.
            rfa_.fine_layout.grids.push_back(ReadGrid(start_hz));
            rfa_.coarse_layout.grids.push_back(ReadGrid(start_hz));
            scanner_.Number<std::uint64_t>("a band's spare value");
            band.selection_bound_hz = scanner_.Number<std::int64_t>("a band's selection bound");
            for (std::uint8_t& byte : band.path_bytes) {
                byte = static_cast<std::uint8_t>(scanner_.Number<std::uint16_t>("a band's path byte"));
            }
            band.flags = scanner_.Number<std::uint32_t>("a band's flags");
        }
    }

    // A total may exceed what the layout needs but not fall short, or offsets would point past the
    // values. If the curves need 10, a stated 12 passes and 12 values are then read for each
    // temperature, while 9 is rejected.
    std::uint32_t ReadTotal(std::string_view what, std::uint64_t needed) {
        const auto total = scanner_.Entry<std::uint32_t>(what);
        if (total < needed) scanner_.Reject(std::string(what) + " to be at least " + std::to_string(needed));
        return total;
    }

    RfCurveSet ReadSet(std::span<Temperature> temperatures, std::size_t values_each) {
        RfCurveSet set;
        for (Temperature& temperature : temperatures) {
            temperature = scanner_.Entry<Temperature>("a temperature");
            scanner_.SkipPastTab();
            set.push_back(scanner_.Numbers<float>(values_each, "a curve value"));
            // Steps over the one character after the last value. If that is a tab, the next Label
            // would otherwise find nothing to take and fail. At the end of the text this step
            // fails itself, which matters only if another value is asked for.
            scanner_.SkipCharacter();
        }
        return set;
    }

    void ReadCurves() {
        // The two point totals are only checked. The value counts that follow are also used, as
        // the length of each set.
        ReadTotal("the fine grid's point total", TotalPoints(rfa_.fine_layout));
        ReadTotal("the coarse grid's point total", TotalPoints(rfa_.coarse_layout));

        // LayOutCurves does two jobs here: it fills the layout's offsets and gives the least count
        // that ReadTotal accepts.
        const std::size_t fine_values = ReadTotal(
            "the fine value count", LayOutCurves(rfa_.state_count, curve_counts_, rfa_.fine_layout));
        rfa_.base_fine = ReadSet(rfa_.base_temperatures, fine_values);

        // The base temperatures are given a second time here, and these are the ones that count.
        const std::size_t coarse_values = ReadTotal(
            "the coarse value count", LayOutCurves(rfa_.state_count, curve_counts_, rfa_.coarse_layout));
        rfa_.base_coarse = ReadSet(rfa_.base_temperatures, coarse_values);
        rfa_.drift_coarse = ReadSet(rfa_.drift_temperatures, coarse_values);
    }

    Scanner scanner_;
    ReceiverCalibration result_;
    RfaCalData rfa_;
    // Serves only to lay out the curves and is not part of the result.
    CurveCounts curve_counts_{};
};

// Replaces the value of the first key if that is the clock's, and else puts the entry before it.
// False if the text has no key.
bool SetRefClock(std::string& text, double frequency_hz) {
    const std::size_t key = text.find('*');
    // Without an asterisk, key is npos and the search from there finds no tab either, so one check
    // covers both.
    const std::size_t tab = text.find('\t', key);
    if (tab == std::string::npos) return false;

    const std::string value = FormatFixed(frequency_hz, 6);
    if (std::string_view(text).substr(key).starts_with(kRefClockKey)) {
        // If only white space follows the tab, the value goes to the end of the text.
        const std::size_t first = std::min(text.find_first_not_of(" \t\r\n", tab), text.size());
        // Only the characters of the old number are replaced, so its line end stays. If the number
        // runs to the end of the text, the huge count is cut to what is left.
        text.replace(first, text.find_first_not_of("+-.0123456789eE", first) - first, value);
    } else {
        // The new line takes the line ending that the text already uses.
        const char* line_end = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
        text.insert(key, std::string(kRefClockKey) + '\t' + value + line_end);
    }
    return true;
}

// Uses the parser's own steps, so a clock that passes here is also found by ReadCounts. The range
// is not checked, as ReadCounts clamps the value.
bool HasReadableRefClock(std::string_view text) {
    Scanner scanner(text);
    return OpensWithRefClock(scanner) && scanner.TryNumber<double>();
}

}  // namespace

ReceiverCalibration ParseRfCalFile(std::string_view text) {
    return RfFileParser(text).Parse();
}

// The assignment happens only after the whole text has been parsed, so a text that throws leaves
// `calibration` untouched.
Status CalFile_LoadRFACal(const CalFileLocation& location, ReceiverCalibration& calibration) {
    return CalFile_Load(location, CalFileKind::kRf, {RC_RFCalDefaultUsed, RC_RFCalFileMissing},
                        [&](std::string_view text) { calibration = ParseRfCalFile(text); });
}

Status CalFile_WriteRefClkFreq(const CalFileLocation& location, double frequency_hz) {
    const std::filesystem::path path = CalFile_GetPath(location, CalFileKind::kRf);
    std::optional<std::string> text = ReadWholeFile(path, CalFile_MostBytes(CalFileKind::kRf));

    // An entry that the next open stumbled over would cost the instrument its whole calibration.
    const bool written =
        text && SetRefClock(*text, frequency_hz) && HasReadableRefClock(*text) && ReplaceFile(path, *text);
    // The chain above stops at the first step that fails, so the file is replaced only by a text
    // that passed the check. Each kind of failure gives the same status.
    return written ? RC_Ok : RC_RFCalFileMissing;
}

}  // namespace vexo
