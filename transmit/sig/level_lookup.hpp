// From a wanted output level to the attenuator codes that give it.
#pragma once

#include <array>
#include <cstdint>

#include "core/bus/model_traits.hpp"
#include "core/calibration/lookup.hpp"
#include "core/calibration/tx_levels.hpp"

namespace vexo {

struct LevelCodes {
    std::array<std::uint8_t, 3> attenuators{};  // quarters of a dB
    std::uint8_t switches = 0;
};

struct LevelSetting {
    LevelCodes codes;
    double achieved_dbm = 0;  // differs from the level wanted where the attenuators run out
};

// Outside the calibration the nearest frequency and level serve, with the difference in level made up.
LevelSetting SIG_LookupTxLevelCalibration(const TxlCalData& calibration, const TransmitterTraits& transmitter,
                                          double frequency_hz, double level_dbm, Temperature temperature);

}  // namespace vexo
