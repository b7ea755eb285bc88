#include "receive/stream/configuration.hpp"

#include "receive/stream/packet_plan.hpp"

namespace vexo {

Status BeginStreamConfiguration(Bus& bus, std::uint16_t transfer_kb, std::uint16_t packet_size) {
    Bus_ResetPacketRequests(bus);
    VEXO_TRY(FailAs(Bus_SetTransferSize(bus, transfer_kb), RC_BusTransferFailed));
    bus.format.packet_size = packet_size;
    return RC_Ok;
}

Status BeginSampledConfiguration(Bus& bus, std::uint32_t trigger_mode, std::uint64_t items) {
    const std::uint16_t transfer_kb = TransferKilobytes(trigger_mode, items);
    return BeginStreamConfiguration(bus, transfer_kb, static_cast<std::uint16_t>(transfer_kb * 1024));
}

Status PrepareStreamReads(DeviceCore& core, std::uint32_t trigger_mode, std::uint64_t packet_count,
                          std::uint32_t timeout_ms) {
    core.bus.format.bytes_per_read = core.rx_config.bytes_per_read;
    Bus_SetPacketRequests(core.bus, trigger_mode, static_cast<std::uint32_t>(packet_count));
    return FailAs(Bus_SetRxTimeout(core.bus, timeout_ms), RC_BusTransferFailed);
}

}  // namespace vexo
