// The calibration files of the transmitter and the network analyser.
#pragma once

#include <cstdint>
#include <string>

namespace vexo::sim {

// Levels of -30 to 0 dBm from 0 to 9 GHz, at 0, 25 and 50 °C. Its codes are about 1 dB off, and only its
// column of measured levels says so.
std::string TxLevelCalText();

// The true values of `kKit`, every 50 MHz up to 6 GHz.
std::string KitCalText();

// The true error terms, on this grid.
inline constexpr std::int64_t kStoredTermsStepHz = 100'000'000;  // also its start
inline constexpr int kStoredTermsPoints = 10;
std::string StoredTermsCalText();

}  // namespace vexo::sim
