// Starting the receiver and taking its packets, as every receive mode does.
#pragma once

#include "core/calibration/iq_imbalance.hpp"
#include "core/device/device_core.hpp"

namespace vexo {

// Stops the receiver and starts it again with `core.rx_config`. Fails with RC_DeviceNotReady or a socket
// code, or with RC_InvalidConfiguration for a record that the instrument could not work with.
[[nodiscard]] Status Device_ConfigureAndStart(DeviceCore& core);

// A trigger, timer, multi-device or mask instruction. These carry the current record.
[[nodiscard]] Status SendRxCommand(DeviceCore& core, InstructionCode code);

// Refreshes `core.state`.
[[nodiscard]] Status RefreshDeviceState(DeviceCore& core);

// The calibrated terms for a frequency, at the temperature that the instrument is asked for. They are neutral
// where there is no calibration, and if the query fails.
QdcTerms Device_LookupQDCCorrection(DeviceCore& core, double frequency_hz);

inline bool IsOwnPacket(const DeviceCore& core, const Packet& packet) {
    return packet.info.device.UID == core.info.UID;
}

// Reads a packet and keeps it as the last one. Another instrument's is RC_PacketMismatch.
[[nodiscard]] Status ReadOwnPacket(DeviceCore& core, Packet& packet);

}  // namespace vexo
