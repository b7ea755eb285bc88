#include "core/device/receiver_control.hpp"

#include "core/device/start_handshake.hpp"
#include "core/device/window_packets.hpp"

namespace vexo {
namespace {

using enum InstructionCode;

Status AsStartStep(Status status) {
    return SocketCodeOr(status, RC_DeviceNotReady);
}

Status SendWindow(Bus& bus, std::uint8_t kind, std::uint32_t length) {
    const auto table = Device_BuildWindowCoefPackets(kind, length);
    if (!table) return RC_InvalidConfiguration;
    return AsStartStep(SendRxInstruction_MultiPackets96(bus, Device_UpdateWindowCoefficients, *table));
}

// The instrument needs a window wherever it computes the FFT itself. A record of no known output is refused
// here, once the instrument has been stopped and loaded with it, and is never started.
Status SendWindowIfNeeded(Bus& bus, const RxHardwareConfig& record) {
    if (record.output_kind > OutputKind::kRealTimeSpectrum) return RC_InvalidConfiguration;
    if (record.output_kind == OutputKind::kSpectrum) {
        const auto length = static_cast<std::uint32_t>(record.acquisition_samples);
        return SendWindow(bus, record.Load<SweepSettings>().window, length);
    }
    if (record.output_kind == OutputKind::kRealTimeSpectrum) {
        const auto settings = record.Load<RealTimeSettings>();
        return SendWindow(bus, settings.window, settings.fft_size);
    }
    return RC_Ok;
}

}  // namespace

Status Device_ConfigureAndStart(DeviceCore& core) {
    VEXO_TRY(AsStartStep(SendRxCommand(core, Device_StopRx)));
    core.rx_configured = true;
    VEXO_TRY(AsStartStep(SendRxCommand(core, Device_ConfigureRx)));
    VEXO_TRY(AsStartStep(PrepareForStart(core)));
    VEXO_TRY(SendWindowIfNeeded(core.bus, core.rx_config));
    VEXO_TRY(AsStartStep(SendRxCommand(core, Device_StartRx)));
    return AsStartStep(ConfirmStart(core));
}

Status SendRxCommand(DeviceCore& core, InstructionCode code) {
    return SendRxInstruction(core.bus, code, 0, core.rx_config);
}

Status RefreshDeviceState(DeviceCore& core) {
    return Bus_QueryDeviceState(core.bus, core.state);
}

QdcTerms Device_LookupQDCCorrection(DeviceCore& core, double frequency_hz) {
    if (!HasQdcCorrection(core.calibration, frequency_hz) || RefreshDeviceState(core) != RC_Ok) return {};
    return LookUpQdcTerms(core.calibration, frequency_hz, core.state.Temperature);
}

Status ReadOwnPacket(DeviceCore& core, Packet& packet) {
    VEXO_TRY(Bus_ReadDataPacket(core.bus, packet));
    core.last_packet = packet.info;
    return IsOwnPacket(core, packet) ? RC_Ok : RC_PacketMismatch;
}

}  // namespace vexo
