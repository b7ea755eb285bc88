/*
 * Writes three calibration tables as text, computed from the response functions so that the tables
 * agree with them. Values are integers, separated by tabs. The level table works out attenuator
 * and switch codes for each combination of temperature, level and frequency, while the other two
 * share TableText, which writes a grid line and then four complex values per frequency.
 */
#include "simulator/transmitter/cal_files.hpp"

#include <array>
#include <cmath>
#include <functional>

#include "simulator/transmitter/response.hpp"

namespace vexo::sim {
namespace {

struct Segment {
    std::int64_t start_hz;
    std::int64_t step_hz;
    std::int64_t points;

    std::int64_t At(std::int64_t point) const { return start_hz + point * step_hz; }
};

// The first segment ends at 2.75 GHz and the second runs from 3 to 9 GHz, so no frequency appears
// twice.
constexpr std::array<Segment, 2> kSegments{{{0, 250'000'000, 12}, {3'000'000'000, 500'000'000, 13}}};
constexpr std::array kLevelsDbm{-30, -20, -10, 0};
constexpr std::array kTemperatures{0, 2500, 5000};

// A tab follows the last number too, before the line end.
std::string Line(const auto&... numbers) {
    return ((std::to_string(numbers) + '\t') + ...) + '\n';
}

// The second attenuator takes the steps between levels, and the first trims to 1 dB above the nominal one.
std::string LevelEntry(std::int64_t frequency_hz, int level_dbm, int temperature) {
    const auto hz = static_cast<double>(frequency_hz);
    LevelCodes codes{0, 0, 0, kOutputSwitch};
    if (level_dbm == kLevelsDbm.back()) {
        codes[3] |= kAmplifierSwitch;
    } else {
        // Codes count quarter decibels: -10 dBm gives 0, -20 gives 40 and -30 gives 80. The top
        // level would come out negative, so it takes the amplifier instead.
        codes[1] = static_cast<std::uint8_t>(4 * (-10 - level_dbm));
    }
    // The output is taken while the first code is still 0. If it is -16.3 dBm for a level of -20,
    // the excess of 2.7 dB gives 10.8, rounded to 11.
    codes[0] =
        static_cast<std::uint8_t>(std::lround(4 * (OutputDbm(codes, hz, temperature) - level_dbm - 1)));
    // Computed again with the trim in place, in thousandths of a decibel, so it includes what the
    // rounding left over.
    const long measured = std::lround(1000 * OutputDbm(codes, hz, temperature));
    return Line(frequency_hz, level_dbm, 0, measured, codes[0], codes[1], codes[2], codes[3]);
}

std::string TableText(const Segment& grid, const std::function<std::array<Complex, 4>(double)>& row_at) {
    // Frequencies are written in kilohertz. The 8 is the count of numbers after the frequency in a
    // row, two for each complex value.
    std::string text = Line(grid.start_hz / 1000, grid.step_hz / 1000, grid.points, 8);
    for (std::int64_t point = 0; point < grid.points; ++point) {
        text += std::to_string(grid.At(point) / 1000);
        for (const Complex value : row_at(static_cast<double>(grid.At(point)))) {
            for (const double part : {value.real(), value.imag()}) {
                // Parts are written in millionths, so 0.5 becomes 500000.
                text += '\t' + std::to_string(std::lround(part * 1e6));
            }
        }
        text += '\n';
    }
    return text;
}

}  // namespace

std::string TxLevelCalText() {
    const std::int64_t frequencies = kSegments[0].points + kSegments[1].points;
    std::string text = "# Transmit levels, as measured\n*\n";
    // The numbers come to 25, 2, 4, 3 and 100, the last being the entries for one temperature.
    text += Line(frequencies, kSegments.size(), kLevelsDbm.size(), kTemperatures.size(),
                 frequencies * kLevelsDbm.size());
    for (const int level_dbm : kLevelsDbm) text += Line(level_dbm);
    for (const int temperature : kTemperatures) text += Line(temperature);
    for (const Segment& segment : kSegments) {
        text += Line(segment.start_hz, segment.At(segment.points - 1), segment.points, segment.step_hz);
    }

    // Frequency varies fastest, then level, then temperature, for 300 entries in all.
    for (const int temperature : kTemperatures) {
        for (const int level_dbm : kLevelsDbm) {
            for (const Segment& segment : kSegments) {
                for (std::int64_t point = 0; point < segment.points; ++point) {
                    text += LevelEntry(segment.At(point), level_dbm, temperature);
                }
            }
        }
    }
    return text;
}

std::string KitCalText() {
    // 121 points from 0 reach 6 GHz. The first three values are reflections and the fourth a
    // transmission.
    return TableText({0, 50'000'000, 121}, [](double hz) {
        return std::array{kKit[0].ReflectionAt(hz), kKit[1].ReflectionAt(hz), kKit[2].ReflectionAt(hz),
                          kKit[3].TransmissionAt(hz)};
    });
}

// The last term is what the through reads, not the tracking alone.
std::string StoredTermsCalText() {
    // The grid starts one step above zero, not at zero.
    return TableText({kStoredTermsStepHz, kStoredTermsStepHz, kStoredTermsPoints}, [](double hz) {
        const ErrorTerms terms = ErrorTermsAt(hz);
        return std::array{terms.directivity, terms.source_match, terms.reflection_tracking,
                          terms.transmission_tracking * kKit[3].TransmissionAt(hz)};
    });
}

}  // namespace vexo::sim
