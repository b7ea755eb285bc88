#include "core/device/start_handshake.hpp"

namespace vexo {

Status PrepareForStart(DeviceCore& core) {
    RegisterQueryReply reply;
    VEXO_TRY(Bus_Query(core.bus, Reg_Status, reply));
    if (!DecodeStatusRegister(reply).ready) return RC_DeviceNotReady;
    return Bus_PrepareStart(core.bus);
}

Status ConfirmStart(DeviceCore& core) {
    RegisterQueryReply reply;
    const Status query = Bus_Query(core.bus, Reg_Status, reply);
    // After a failed query these are zeros: nothing is known of the instrument any more.
    const StatusRegister status = DecodeStatusRegister(reply);
    core.state.Temperature = status.temperature;
    core.state.StatusWord = status.status_word;
    VEXO_TRY(query);
    return status.ready ? RC_DeviceNotReady : RC_Ok;
}

}  // namespace vexo
