/*
 * Writes the text of three calibration files, for RF, IF and IQ, by asking the hardware model for
 * its response and turning it into corrections. Each public function fills one Text from top to
 * bottom, with helpers appending their sections in file order, and hands over the string at the
 * end. Counts stand before the values they describe, so a change to a loop must also change the
 * line that announces it.
 */
#include "simulator/receiver/cal_files.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <type_traits>
#include <vector>

namespace vexo::sim {
namespace {

constexpr std::size_t kFinePoints = 21;
constexpr std::size_t kCoarsePoints = 4;
// In hundredths of a degree, so 15 and 45 °C.
constexpr std::array kFineTemperatures{1500, 4500};

// Lines of tab-separated fields. A tab ends a key word, so none may trail.
class Text {
public:
    explicit Text(const CalFileOptions& options) : line_end_(options.crlf ? "\r\n" : "\n") {}

    // The fold puts the fields in argument order. Without arguments it just ends the line, which
    // closes a row built up with Field or, straight after another Line, leaves a blank one.
    template <typename... Fields>
    void Line(const Fields&... fields) {
        (Field(fields), ...);
        text_ += line_end_;
        line_is_empty_ = true;
    }

    template <typename T>
    void Field(const T& value) {
        if (!line_is_empty_) text_ += '\t';
        line_is_empty_ = false;
        std::array<char, 32> digits;
        char* const first = digits.data();
        char* const last = first + digits.size();
        if constexpr (std::is_floating_point_v<T>) {
            // The text has the fewest digits that read back as the same float. to_chars writes no
            // terminator, so the end it returns bounds the copy.
            text_.append(first, std::to_chars(first, last, static_cast<float>(value)).ptr);
        } else if constexpr (std::is_integral_v<T>) {
            text_.append(first, std::to_chars(first, last, value).ptr);
        } else {
            text_ += value;
        }
    }

    std::string Take() { return std::move(text_); }

private:
    std::string text_;
    const char* line_end_;
    bool line_is_empty_ = true;
};

// Frequencies become integers to take Field's integral branch, since a float cannot hold every
// whole number above 16,777,216.
std::int64_t WholeHz(double hz) {
    return std::llround(hz);
}

// Rounding up makes the last point reach or pass the band's end, and gives whole hertz, so the
// step WriteBands prints is the one WriteCurveSet uses. A band 90 Hz wide with 21 points has 90 /
// 20 = 4.5, hence a step of 5 and a last point 100 Hz above the start. There must be at least two
// points.
double GridStepHz(const Band& band, std::size_t points) {
    return std::ceil((band.stop_hz - band.start_hz) / static_cast<double>(points - 1));
}

// One route for every curve, in the file's order.
std::vector<Route> CurveRoutes(const Hardware& hardware) {
    // The step varies fastest, then the band, then the gain state. The number of steps depends on
    // state and band, so RfCalText counts the curves from this list and not by a product.
    std::vector<Route> routes;
    for (std::size_t state = 0; state < Hardware::kGainStates; ++state) {
        for (std::size_t band = 0; band < hardware.Bands().size(); ++band) {
            for (std::size_t step = 0; step < Hardware::Gain(state, band).steps; ++step) {
                routes.push_back({.band = band, .gain_state = state, .gain_step = step});
            }
        }
    }
    return routes;
}

template <typename T>
void WriteGainTable(Text& text, const Hardware& hardware, const char* heading, T GainState::*field) {
    text.Line(heading);
    for (std::size_t state = 0; state < Hardware::kGainStates; ++state) {
        for (std::size_t band = 0; band < hardware.Bands().size(); ++band) {
            text.Field(Hardware::Gain(state, band).*field);
        }
        text.Line();
    }
}

void WriteBands(Text& text, const Hardware& hardware) {
    text.Line("#Bands: number, start, stop, fine grid, coarse grid, spare, bound, path bytes, flags");
    int number = 0;
    for (const Band& band : hardware.Bands()) {
        text.Line(number++, WholeHz(band.start_hz), WholeHz(band.stop_hz),
                  WholeHz(GridStepHz(band, kFinePoints)), kFinePoints,
                  WholeHz(GridStepHz(band, kCoarsePoints)), kCoarsePoints, 0, WholeHz(band.bound_hz),
                  band.flags.Path(), band.flags.Mixer(), band.flags.word);
    }
}

// Only the difference between two coarse sets counts, so they leave the ripple out.
void WriteCurveSet(Text& text, const Hardware& hardware, std::span<const int> temperatures,
                   std::size_t points) {
    const std::vector<Route> routes = CurveRoutes(hardware);
    for (const int temperature : temperatures) {
        text.Line("*Temperature", temperature);
        // The key word shares its line with the first curve, as Field leaves the line open until
        // that curve's values are written.
        text.Field("*Corrections");
        for (const Route& route : routes) {
            const Band& band = hardware.Bands()[route.band];
            for (std::size_t i = 0; i < points; ++i) {
                const double hz = band.start_hz + static_cast<double>(i) * GridStepHz(band, points);
                // The values are negated gains. With a gain of 20 dB that includes 0.5 dB of
                // ripple, the fine set holds -20 and a coarse one 0.5 - 20 = -19.5. The number of
                // points alone tells the two kinds apart.
                const double left_out_db = points == kCoarsePoints ? hardware.RfRipple(route, hz) : 0;
                text.Field(left_out_db - hardware.RfGain(route, hz, temperature));
            }
            text.Line();
        }
    }
}

void WriteIfSections(Text& text, const Hardware& hardware) {
    constexpr unsigned kBothLists = 3;
    constexpr unsigned kExtendedTables = 4;
    const bool extended = hardware.Board() == IfBoard::kExtended;

    text.Line("#Sections", kBothLists | (extended ? kExtendedTables : 0));
    text.Line("Group A slopes", 1);
    text.Line("Slope", 0);
    text.Line("Group B slopes", Hardware::kIfRows);
    for (std::size_t row = 0; row < Hardware::kIfRows; ++row) text.Line("Slope", hardware.GroupBSlope(row));
    if (!extended) return;

    std::uint32_t filter_keys = 0;  // five bits each; the direct band at the bottom has no filter
    for (std::size_t filter = 0; filter < Hardware::kExtendedFilters; ++filter) {
        // Filter 0 takes the lowest five bits, so keys 3 and 9 for the first two filters give 3 +
        // 9 × 32 = 291. A key above 31 would spill into its neighbour. The front end's GroupATable
        // unpacks the same layout.
        filter_keys |= hardware.Bands().at(filter + 1).flags.FilterKey() << (5 * filter);
    }
    text.Line("Extended tables", Hardware::kExtendedFilters, filter_keys);
}

void WriteIfGains(Text& text) {
    text.Line("*Rows", Hardware::kIfRows);
    text.Line("*Columns", Hardware::kIfColumns);
    text.Line("*GainTemperatures", Hardware::kIfGainTemperatures.size());
    for (const int temperature : Hardware::kIfGainTemperatures) text.Line("Temperature", temperature);
    text.Line("IF gain by row and column, at each temperature");
    for (std::size_t row = 0; row < Hardware::kIfRows; ++row) {
        for (std::size_t column = 0; column < Hardware::kIfColumns; ++column) {
            for (const int temperature : Hardware::kIfGainTemperatures) {
                text.Field(Hardware::IfGain(row, column, temperature));
            }
            text.Line();
        }
    }
}

// A table lists the centre first, as an FFT does. Only ratios count, so its first value is not 1.
double FlatnessCorrection(double (*gain)(std::size_t, double, int), std::size_t filter, std::size_t entry,
                          int temperature) {
    // This swaps the two halves: with 8 points, entry 0 is point 4, entry 3 is point 7, entry 4 is
    // point 0 and entry 7 is point 3.
    const auto point = static_cast<double>((entry + kIfPoints / 2) % kIfPoints);
    // A gain in dB becomes an inverse amplitude factor, so -20 dB gives 1.25 × 10 = 12.5 and 0 dB
    // gives 1.25.
    return 1.25 * std::pow(10.0, -gain(filter, point, temperature) / 20);
}

// Leaves the line open, so that WriteFlatness can add the group B columns to it. end_filter itself
// is not written, which lets the extended section start where the standard tables stop.
void WriteGroupAEntry(Text& text, std::size_t entry, std::size_t first_filter, std::size_t end_filter) {
    for (const int temperature : Hardware::kGroupATemperatures) {
        for (std::size_t filter = first_filter; filter < end_filter; ++filter) {
            text.Field(FlatnessCorrection(Hardware::GroupAGain, filter, entry, temperature));
        }
    }
}

void WriteFlatness(Text& text) {
    text.Line("*GroupATablesPerTemperature", Hardware::kStandardFilters);
    text.Line("*GroupBTablesPerTemperature", Hardware::kIfRows);
    text.Line("*GroupATables", Hardware::kStandardFilters * Hardware::kGroupATemperatures.size());
    text.Line("*GroupBTables", Hardware::kIfRows * Hardware::kGroupBTemperatures.size());
    // These labels follow the order of the columns below: group A before group B, with the filter
    // varying faster than the temperature in both. Reordering one set of loops without the other
    // would put columns under the wrong temperature.
    for (const int temperature : Hardware::kGroupATemperatures) {
        for (std::size_t i = 0; i < Hardware::kStandardFilters; ++i) text.Line("Group A", temperature);
    }
    for (const int temperature : Hardware::kGroupBTemperatures) {
        for (std::size_t i = 0; i < Hardware::kIfRows; ++i) text.Line("Group B", temperature);
    }
    text.Line("*Points", kIfPoints);
    text.Line("Flatness, one column for each table");
    for (std::size_t entry = 0; entry < kIfPoints; ++entry) {
        WriteGroupAEntry(text, entry, 0, Hardware::kStandardFilters);
        for (const int temperature : Hardware::kGroupBTemperatures) {
            for (std::size_t filter = 0; filter < Hardware::kIfRows; ++filter) {
                text.Field(FlatnessCorrection(Hardware::GroupBGain, filter, entry, temperature));
            }
        }
        text.Line();
    }
}

}  // namespace

std::string RfCalText(const Hardware& hardware, const CalFileOptions& options) {
    const std::size_t bands = hardware.Bands().size();
    const std::size_t curves = CurveRoutes(hardware).size();

    Text text(options);
    text.Line("RF calibration of a simulated instrument");
    // Passing a string keeps the clock out of Field's float branch: 10e6 comes out as
    // 10000000.000000 instead of 1e+07.
    if (options.ref_clock_hz) text.Line("*RefClkFreq", std::to_string(*options.ref_clock_hz));
    text.Line("*GainStates", Hardware::kGainStates);
    text.Line("*Bands", bands);
    WriteGainTable(text, hardware, "*Gain steps", &GainState::steps);
    WriteGainTable(text, hardware, "*Curves", &GainState::steps);
    WriteGainTable(text, hardware, "*Step sizes", &GainState::step_db);
    WriteGainTable(text, hardware, "*Highest levels", &GainState::top_db);
    text.Line("*FineTemperatures", kFineTemperatures.size());
    text.Line("*DriftTemperatures", Hardware::kDriftTemperatures.size());
    WriteBands(text, hardware);
    text.Line("*FinePoints", bands * kFinePoints);
    text.Line("*CoarsePoints", bands * kCoarsePoints);
    // This counts the values at one temperature: 10 curves make 210 here, and WriteCurveSet writes
    // that many for each temperature.
    text.Line("*FineValues", curves * kFinePoints);
    WriteCurveSet(text, hardware, kFineTemperatures, kFinePoints);
    text.Line("*CoarseValues", curves * kCoarsePoints);
    WriteCurveSet(text, hardware, kFineTemperatures, kCoarsePoints);
    WriteCurveSet(text, hardware, Hardware::kDriftTemperatures, kCoarsePoints);
    return text.Take();
}

std::string IfCalText(const Hardware& hardware, const CalFileOptions& options) {
    const bool original = hardware.Board() == IfBoard::kOriginal;

    Text text(options);
    text.Line("Model", hardware.Id().model);
    text.Line("IF calibration of a simulated instrument");
    text.Line("Format", original ? "Version 1.0.0" : "Version 1.1.0");
    text.Line();
    if (!original) WriteIfSections(text, hardware);
    WriteIfGains(text);
    text.Line("*Oscillators", 1'500'000'000, 3'400'000'000, 5'100'000'000, 0, 0, 0, 0, 0);
    text.Line("*IfFrequencies", 150'000'000, 140'000'000, 0, 0);
    text.Line("*HalfSampleRate", WholeHz(hardware.Id().SampleRateHz()));
    WriteFlatness(text);
    // The condition must agree with the flag that announces these tables in WriteIfSections. Only
    // the filters beyond the standard ones are written, as WriteFlatness has done the others.
    if (hardware.Board() == IfBoard::kExtended) {
        text.Line("#Extended tables");
        for (std::size_t entry = 0; entry < kIfPoints; ++entry) {
            WriteGroupAEntry(text, entry, Hardware::kStandardFilters, Hardware::kExtendedFilters);
            text.Line();
        }
    }
    return text.Take();
}

std::string IqCalText(const Hardware& hardware, const CalFileOptions& options) {
    std::vector<double> frequencies_hz{Hardware::kImbalanceStepHz};
    // The grid starts one step above zero and ends at the first point that reaches the last band's
    // end: steps of 100 MHz and an end at 250 MHz give 100, 200 and 300 MHz.
    while (frequencies_hz.back() < hardware.Bands().back().stop_hz) {
        frequencies_hz.push_back(frequencies_hz.back() + Hardware::kImbalanceStepHz);
    }

    Text text(options);
    text.Line("*Frequencies", frequencies_hz.size());
    text.Line("*Temperatures", Hardware::kImbalanceTemperatures.size());
    for (const int temperature : Hardware::kImbalanceTemperatures) text.Line("*Temperature", temperature);
    text.Line("#Frequencies");
    for (const double hz : frequencies_hz) text.Line(WholeHz(hz));
    for (const int temperature : Hardware::kImbalanceTemperatures) {
        text.Line("#Scale of Q");
        for (const double hz : frequencies_hz) {
            const IqImbalance imbalance = hardware.Imbalance(hz, temperature);
            // A gain of 1.25 without a phase error gives a scale of 0.8 here and a share of 0 in
            // the block below.
            text.Line(std::cos(imbalance.phase_rad) / imbalance.gain);
        }
        text.Line("#Share of Q in I");
        for (const double hz : frequencies_hz) {
            const IqImbalance imbalance = hardware.Imbalance(hz, temperature);
            text.Line(std::sin(imbalance.phase_rad) / imbalance.gain);
        }
    }
    return text.Take();
}

}  // namespace vexo::sim
