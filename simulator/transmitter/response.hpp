// The true behaviour of the transmitting half, and of the standards that come with it.
#pragma once

#include <array>
#include <complex>
#include <cstdint>

namespace vexo::sim {

using Complex = std::complex<double>;

// Three attenuators in quarters of a dB, and the switches.
using LevelCodes = std::array<std::uint8_t, 4>;
inline constexpr std::uint8_t kOutputSwitch = 1;
inline constexpr std::uint8_t kAmplifierSwitch = 2;

// The level at the connector. `temperature` is in 0.01 °C.
double OutputDbm(const LevelCodes& codes, double frequency_hz, int temperature);

// What stands between the analyser's receivers and its ports.
struct ErrorTerms {
    Complex directivity;
    Complex source_match;
    Complex reflection_tracking;
    Complex transmission_tracking;
};

ErrorTerms ErrorTermsAt(double frequency_hz);

// Something connected to the analyser: a lumped value at the end of a line.
struct DeviceUnderTest {
    Complex reflection = 0;
    Complex transmission = 0;
    double delay_s = 0;

    Complex ReflectionAt(double frequency_hz) const;
    Complex TransmissionAt(double frequency_hz) const;
};

// Open, short, load and through. None is ideal, so a host that ignores the kit file is found out.
inline constexpr std::array<DeviceUnderTest, 4> kKit{{{.reflection = 0.99, .delay_s = 30e-12},
                                                      {.reflection = -0.98, .delay_s = 35e-12},
                                                      {.reflection = {0.02, 0.01}},
                                                      {.transmission = 0.95, .delay_s = 60e-12}}};

}  // namespace vexo::sim
