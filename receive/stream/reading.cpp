#include "receive/stream/reading.hpp"

#include "core/calibration/if_correction.hpp"
#include "core/calibration/rf_correction.hpp"
#include "core/device/receiver_control.hpp"

namespace vexo {

Status ReadPacketOfType(DeviceCore& core, PacketType type, Packet& packet) {
    VEXO_TRY(Bus_ReadDataPacket(core.bus, packet));
    if (!IsOwnPacket(core, packet) || packet.info.type != type) return RC_PacketMismatch;
    // The corrections are looked up at this frequency, and carry their end slopes on beyond their tables. Far
    // above where the receiver can be tuned, they would give a scale or level that is no number. Below, they
    // reach no further than from the lowest table down to 0 Hz.
    const auto frequency_hz = static_cast<double>(packet.info.state.Frequency);
    if (frequency_hz > core.limits.center_freq_hz.max) return RC_PacketMismatch;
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
