// The correction for the RF response, which all four receive modes share.
//
// The gain state, gain step and band are those of a packet's DeviceState. One beyond the tables takes the
// last that is stored, and a table that is empty or absent counts as 0 dB.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/calibration/receiver_calibration.hpp"

namespace vexo {

// The measured response at the state's frequency. Allocates nothing.
float RfCorrectionDb(const ReceiverCalibration& calibration, const DeviceState& state,
                     Temperature temperature);

// The same with the host's frequency-response compensation added.
float CompensatedRfCorrectionDb(const ReceiverCalibration& calibration, const DeviceState& state,
                                Temperature temperature);

// Either of those as a linear factor for raw samples.
float AmplitudeScale(float rf_correction_db);

// Volts per count of an int16 sample.
float SampleScale(float amplitude_scale, float if_gain_db);

// The calibration temperatures that a correction drew on.
struct RfTemperatureChoice {
    std::size_t drift_lower = 0;  // into drift_temperatures
    std::size_t drift_upper = 0;
    std::size_t base = 0;  // into base_temperatures
};

struct SweepHop {
    DeviceState state{};          // of the hop's packet
    Temperature temperature = 0;  // the tracked one, not the packet's
    Range<double> span_hz{};      // from the hop's first point to its last
    float device_offset_db = 0;
};

// Keeps its work arrays, so a sweep that has been through its hops once allocates no more.
class HopCorrector {
public:
    // All that is to be added to the level at each of the frequencies: the RF response, the host's
    // compensation and the device offset, less the IF gain.
    RfTemperatureChoice Compute(const ReceiverCalibration& calibration, const SweepHop& hop,
                                std::span<const double> frequencies_hz, std::span<float> correction_db);

private:
    struct Curve {
        std::vector<double> frequencies_hz;
        std::vector<float> values_db;

        void Resize(std::size_t points) {
            frequencies_hz.resize(points);
            values_db.resize(points);
        }
    };

    void AppendBand(const RfaCalData& rfa, const SweepHop& hop, std::size_t band);

    Curve drift_;
    Curve response_;
    std::vector<float> compensation_db_;
};

}  // namespace vexo
