// All that is known about one receiver's response. docs/calibration-files.md says what the tables mean.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/calibration/cal_file.hpp"
#include "core/calibration/lookup.hpp"
#include "core/calibration/strategy.hpp"

namespace vexo {

// The evenly spaced frequencies at which a band's curves were measured.
struct RfGrid {
    std::uint64_t start_hz = 0;
    std::uint32_t step_hz = 0;
    std::uint32_t points = 0;

    double FrequencyHz(std::size_t point) const {
        return static_cast<double>(start_hz + std::uint64_t{point} * step_hz);
    }
};

// Where the curves of each gain state and band lie among the values of one temperature.
struct RfCurveLayout {
    static constexpr std::uint16_t kMaxSteps = 15;

    std::vector<RfGrid> grids;  // of each band
    PerStateAndBand<std::array<std::size_t, kMaxSteps>> offsets{};
};

// For each temperature, all its curves back to back, in dB.
using RfCurveSet = std::vector<std::vector<float>>;

// The RF response is measured finely at a few temperatures and coarsely at many. The coarse curves tell how
// far it has drifted since the nearest fine measurement.
struct RfaCalData {
    std::size_t state_count = 0;
    RfCurveLayout fine_layout;
    RfCurveLayout coarse_layout;

    std::vector<Temperature> base_temperatures;
    RfCurveSet base_fine;
    RfCurveSet base_coarse;

    std::vector<Temperature> drift_temperatures;
    RfCurveSet drift_coarse;
};

// One measured IF response, in the two orders that it is used in.
struct IfFlatnessTable {
    std::vector<float> linear;    // as in the file, the centre of the IF band first: for the instrument
    std::vector<double> factors;  // by rising frequency, and 1 at the centre: for traces
};

// Either empty, or with the same number of tables, at least one, at every temperature.
struct IfTableGroup {
    std::vector<Temperature> temperatures;
    std::vector<std::vector<IfFlatnessTable>> tables;

    bool Empty() const { return temperatures.empty(); }
};

struct IfaCalData {
    static constexpr std::size_t kDownloadPoints = 2048;  // no table has fewer

    bool old_firmware = false;
    bool extended = false;          // the file has a group-A table for each path and IF filter
    std::uint32_t config_word = 0;  // which table that is; the instrument gets it too
    std::uint32_t points = 0;       // of every flatness table

    IfTableGroup group_a;                   // by receive path
    IfTableGroup group_b;                   // by IF gain row
    std::vector<IfFlatnessTable> smoothed;  // group B's first table at each temperature, on some models

    // How far the group-B response of each IF gain row moves, in table points per 10 degrees.
    std::array<std::int16_t, 8> slopes{4, 4, 4, 4, 4, 4, 4, 4};

    std::vector<Temperature> gain_temperatures;
    std::vector<IfGainTable> gains;

    bool HasSmoothedResponse() const { return !smoothed.empty(); }
    bool UsesExtendedTables() const { return extended && !old_firmware; }
};

// Which IF flatness tables the instrument holds.
struct IfDownloadState {
    Temperature temperature = 0;
    std::size_t group_a_index = 0;
    std::size_t group_b_index = 0;

    bool IsStaleAt(Temperature now) const { return std::abs(now - temperature) >= kTenDegrees; }
};

// The terms that cancel the IQ imbalance, by temperature and frequency.
struct IqCalData {
    std::vector<Temperature> temperatures;
    std::vector<double> frequencies_hz;  // ascending
    std::vector<std::vector<float>> second_terms;
    std::vector<std::vector<float>> third_terms;
};

// The host's own correction, for its cables and attenuators. Without points it is off.
struct FreqResponseCompensation {
    static constexpr std::size_t kMaxPoints = 100;

    std::vector<double> frequencies_hz;
    std::vector<float> values_db;  // one for each frequency
};

struct ReceiverCalibration {
    RxFreqStrategy freq_strategy;
    RxGainStrategy gain_strategy;
    double ref_clock_hz = kNominalRefClockHz;

    std::optional<RfaCalData> rfa;
    IfaCalData ifa;  // without tables until it is loaded
    std::optional<IqCalData> iq;

    IfDownloadState if_download;
    FreqResponseCompensation compensation;
};

}  // namespace vexo
