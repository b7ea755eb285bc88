/*
 * Computes levels and complex responses from fixed formulas of frequency, codes and temperature,
 * and keeps no state. The error terms and the devices share one helper, which adds a line's delay
 * as a turn in phase.
 */
#include "simulator/transmitter/response.hpp"

#include <cmath>
#include <numbers>

namespace vexo::sim {
namespace {

Complex Delayed(Complex value, double frequency_hz, double delay_s) {
    return value * std::polar(1.0, -2 * std::numbers::pi * frequency_hz * delay_s);
}

}  // namespace

double OutputDbm(const LevelCodes& codes, double frequency_hz, int temperature) {
    const double roll_off_db = 2 * (1 - std::exp(-frequency_hz / 4e9));
    const double drift_db = 0.05 * (temperature / 100.0 - 25);
    const double amplifier_db = (codes[3] & kAmplifierSwitch) != 0 ? 10 : 0;
    const double isolation_db = (codes[3] & kOutputSwitch) != 0 ? 0 : 100;
    // Codes {8, 0, 0, 3} at 0 Hz and 35 °C give 4 + 10 - 0 - 0 - 0.5 - 2 = 11.5 dBm.
    return 4 + amplifier_db - isolation_db - roll_off_db - drift_db - (codes[0] + codes[1] + codes[2]) / 4.0;
}

ErrorTerms ErrorTermsAt(double frequency_hz) {
    const double loss = std::exp(-frequency_hz / 20e9);
    return {.directivity = Delayed(0.08, frequency_hz, 0.3e-9),
            .source_match = Delayed(0.15, frequency_hz, 0.7e-9),
            .reflection_tracking = Delayed(0.85 * loss, frequency_hz, 1.9e-9),
            .transmission_tracking = Delayed(0.7 * loss, frequency_hz, 2.3e-9)};
}

Complex DeviceUnderTest::ReflectionAt(double frequency_hz) const {
    // A reflection travels the line twice, there and back.
    return Delayed(reflection, frequency_hz, 2 * delay_s);
}

Complex DeviceUnderTest::TransmissionAt(double frequency_hz) const {
    return Delayed(transmission, frequency_hz, delay_s);
}

}  // namespace vexo::sim
