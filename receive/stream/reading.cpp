#include "receive/stream/reading.hpp"

#include "core/calibration/if_correction.hpp"
#include "core/calibration/rf_correction.hpp"
#include "core/device/receiver_control.hpp"

namespace vexo {

bool IsTunedWithinReach(const DeviceCore& core, const Packet& packet) {
    // A sweep may take data a little beyond the last band, so the instrument's own tuning at the top of the
    // stream's range may land there too.
    return static_cast<double>(packet.info.state.Frequency) <= core.limits.sweep_freq_hz.max;
}

Status ReadPacketOfType(DeviceCore& core, PacketType type, Packet& packet) {
    VEXO_TRY(Bus_ReadDataPacket(core.bus, packet));
    if (!IsOwnPacket(core, packet) || packet.info.type != type) return RC_PacketMismatch;
    if (!IsTunedWithinReach(core, packet)) return RC_PacketMismatch;
    core.last_packet = packet.info;
    return RC_Ok;
}

float ScaleTracker::Update(DeviceCore& core, unsigned if_gain_row, unsigned if_gain_column, float factor) {
    if (core.amplitude.BypassesAmplitude()) return 1;

    const DeviceState& state = core.state;
    if (core.amplitude.Follow(state.Temperature)) {
        amplitude_scale_ =
            AmplitudeScale(CompensatedRfCorrectionDb(core.calibration, state, state.Temperature));
    }
    const float if_gain_db =
        IfGainDb(core.calibration.ifa, state.Temperature, PathWord(state), if_gain_row, if_gain_column);
    return SampleScale(amplitude_scale_, if_gain_db) * factor;
}

}  // namespace vexo
