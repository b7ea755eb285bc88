// The IF corrections that the host applies: flatness for the spectra it computes, and gain.
#pragma once

#include <cstdint>
#include <span>

#include "core/calibration/receiver_calibration.hpp"

namespace vexo {

// Wider resolution bandwidths use the smoothed response, on models that have one.
inline constexpr double kSmoothedAboveRbwHz = 1e6;

struct IfHop {
    DeviceState state{};  // of the hop's packet
    double centre_hz = 0;
    double rbw_hz = 0;
    bool offsets_decimated_if = false;  // a model trait: below the full clock, its IF is off centre
};

// Which ends of the tables a trace reached beyond.
enum IfClampFlag : std::uint32_t {
    kBelowGroupA = 1,
    kAboveGroupA = 2,
    kBelowGroupB = 4,
    kAboveGroupB = 8,
};

// Flattens linear amplitudes in place, given a frequency for each. Returns IfClampFlag bits.
std::uint32_t DSP_IFCalibration(const ReceiverCalibration& calibration, const IfHop& hop,
                                std::span<const double> frequencies_hz, std::span<float> trace);

// The gain of an IF setting, which levels are lowered by. 0 dB on the direct path or without a table.
float IfGainDb(const IfaCalData& ifa, Temperature temperature, PathWord path, unsigned row, unsigned column);

// The same for the setting that a packet reports.
inline float IfGainDb(const IfaCalData& ifa, Temperature temperature, const DeviceState& state) {
    const GainCodeWord gain(state);
    return IfGainDb(ifa, temperature, PathWord(state), gain.IfGainRow(), gain.IfGainColumn());
}

}  // namespace vexo
