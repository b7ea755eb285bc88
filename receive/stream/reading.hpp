// What the readers of the streaming modes share.
#pragma once

#include <cmath>

#include "core/device/device_core.hpp"
#include "dsp/samples.hpp"

namespace vexo {

// The power in 50 ohms of a squared magnitude in raw units.
inline double Milliwatts(double raw_power, double scale) {
    return kMilliwattsPerSquareVolt * raw_power * (scale * scale);
}

inline double LevelDbm(double raw_power, double scale) {
    return 10 * std::log10(Milliwatts(raw_power, scale));
}

// A scale of 0 or no number, which a calibration far off at a frequency can give, leaves no level.
inline bool IsUsableScale(float scale) {
    return scale > 0 && std::isfinite(scale);
}

// Whether the packet says it was taken no higher than the receiver ever takes data. The corrections carry
// their end slopes on beyond their tables, and far above would give a scale or level that is no number, or a
// number of no meaning. Below, they reach no further than from the lowest table down to 0 Hz.
bool IsTunedWithinReach(const DeviceCore& core, const Packet& packet);

// Reads a packet of this instrument's and of one type, taken no higher than the receiver can be tuned. Only
// such a one is kept as the last packet.
[[nodiscard]] Status ReadPacketOfType(DeviceCore& core, PacketType type, Packet& packet);

// Keeps the scale of raw samples in step with the temperature of the packets.
class ScaleTracker {
public:
    // For the packet whose state is `core.state`. `factor` takes the scale of an int16 sample to that of the
    // values delivered.
    float Update(DeviceCore& core, unsigned if_gain_row, unsigned if_gain_column, float factor);

private:
    float amplitude_scale_ = 1;
};

}  // namespace vexo
