#pragma once

#include <cstdint>
#include <cstdlib>

#include "core/calibration/lookup.hpp"
#include "support/numeric.hpp"

namespace vexo {

// Tells a receive mode when its amplitude correction is due again. Every configuration starts a new one.
class AmplitudeTracking {
public:
    AmplitudeTracking() = default;
    explicit AmplitudeTracking(std::uint8_t bypass) : bypass_(bypass) {}

    bool BypassesAmplitude() const { return Bits(bypass_, 0) != 0; }
    bool BypassesIfFlatness() const { return Bits(bypass_, 1) != 0; }
    bool BypassesRfCorrection() const { return Bits(bypass_, 2) != 0; }

    // The temperature that the correction in force is for.
    Temperature StoredTemperature() const { return stored_; }
    void Store(Temperature temperature) { stored_ = temperature; }

    // True if a packet's temperature has moved far enough to need a new correction. It is then stored.
    bool Follow(Temperature temperature) {
        if (std::abs(temperature - stored_) <= kHysteresis) return false;
        stored_ = temperature;
        return true;
    }

private:
    static constexpr int kHysteresis = 50;
    static constexpr Temperature kColderThanAnyPacket = -20000;

    std::uint8_t bypass_ = 0;
    Temperature stored_ = kColderThanAnyPacket;
};

}  // namespace vexo
