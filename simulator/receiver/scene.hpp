#pragma once

#include <optional>
#include <vector>

namespace vexo::sim {

struct Tone {
    double frequency_hz = 0;
    double level_dbm = 0;
};

// Made inside the receiver: it keeps its distance from the tuning, and reads like a tone of its level.
struct Spur {
    double offset_hz = 0;
    double level_dbm = 0;
};

struct IqImbalance {
    double gain = 1;       // amplitude of Q over that of I
    double phase_rad = 0;  // how far I lags behind true quadrature, for a tone above the tuning
};

// Everything that is connected to the instrument.
struct Scene {
    std::vector<Tone> tones = {};
    double noise_dbm_per_hz = -150;
    std::optional<Spur> spur = {};
    std::optional<IqImbalance> imbalance = {};  // replaces the hardware's own, which the files describe
    double scan_level_dbm = -30;                // of the generator that follows the factory's scans

    // Pulses on the external trigger input. They come in simulated time, so nobody waits for them.
    std::optional<double> pulse_period_s = {};
    double clock_error_ppm = 0;  // how much too fast the sample counter runs, measured against any pulses
};

}  // namespace vexo::sim
