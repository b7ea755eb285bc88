#pragma once

#include <cstdint>
#include <cstdlib>

#include "core/calibration/lookup.hpp"

namespace vexo {

// The bits of a calibration bypass, as a sweep's profile and the receiver record both have them.
inline constexpr std::uint8_t kBypassAmplitude = 0x01;
inline constexpr std::uint8_t kBypassIfFlatness = 0x02;
inline constexpr std::uint8_t kBypassRfCorrection = 0x04;
inline constexpr std::uint8_t kBypassAllCorrections = 0x0F;  // with a bit that only the instrument reads

// Tells a receive mode when its amplitude correction is due again. Every configuration starts a new one.
class AmplitudeTracking {
public:
    AmplitudeTracking() = default;
    explicit AmplitudeTracking(std::uint8_t bypass) : bypass_(bypass) {}

    bool BypassesAmplitude() const { return (bypass_ & kBypassAmplitude) != 0; }
    bool BypassesIfFlatness() const { return (bypass_ & kBypassIfFlatness) != 0; }
    bool BypassesRfCorrection() const { return (bypass_ & kBypassRfCorrection) != 0; }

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
