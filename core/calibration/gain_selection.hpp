// Choosing the receiver's gain state for a frequency range and a reference level.
#pragma once

#include <cstdint>

#include "core/calibration/receiver_calibration.hpp"

namespace vexo {

struct RxGainRequest {
    double start_hz = 0;
    double stop_hz = 0;
    double level_db = 0;  // the gain wanted, which falls as the reference level rises
    std::uint8_t if_gain_row = 0;
    std::uint8_t if_gain_column = 0;
    std::uint32_t policy = 0;       // a GainPolicy
    std::uint32_t first_state = 0;  // the lowest state that may be chosen: 0 or 1
};

struct RxGainResult {
    std::uint8_t first_band = 0;
    std::uint8_t last_band = 0;
    float level_db = 0;  // the request's, moved in whole dB until a state could provide it
    std::uint16_t state = 0;
    bool state_0_of_several = false;

    // The choice as the host sees it in a mode's `GainCode`.
    std::uint32_t GainCode() const {
        return std::uint32_t{state} << 24 | std::uint32_t{state_0_of_several} << 16 |
               std::uint32_t{first_band} << 8 | last_band;
    }
};

// RC_NotSupported, with only the bands set, if the request is invalid or no state comes within 199 dB of it.
Status Device_SelectRxGainState(const ReceiverCalibration& calibration, const RxGainRequest& request,
                                RxGainResult& result);

}  // namespace vexo
