/*
 * Prints the instructions that reach it and reports success without talking to hardware; no call
 * depends on an earlier one.
 */
#include "core/bus/virtual_bus.hpp"

#include "support/text.hpp"

namespace vexo {

Status VirtualBus::Close() {
    Print("Virtual bus is closed!\n");
    return RC_Ok;
}

Status VirtualBus::SendRxInstruction(InstructionCode code, std::uint16_t parameter, const RxHardwareConfig&) {
    Print("Virtual bus SendRxInstruction, Instr %d, InstrParam %d \n", static_cast<int>(code), parameter);
    return RC_Ok;
}

Status VirtualBus::SendTxInstruction(InstructionCode code, Bytes) {
    Print("Virtual bus SendTxInstruction, Instr %d, InstrParam %d \n", static_cast<int>(code), 0);
    return RC_Ok;
}

Status VirtualBus::SendTxInstruction_VNA(InstructionCode code, Bytes record) {
    // Goes through the plain send, so both print the same line.
    return SendTxInstruction(code, record);
}

Status VirtualBus::SendRxInstruction_MultiPackets(InstructionCode code, Bytes) {
    // Any code but the gain one is printed as the frequency strategy.
    const bool gain = code == InstructionCode::Device_UpdateRxGainStrategy;
    Print("Virtual bus SendRxInstruction_MultiPackets: %s",
          gain ? "Device_UpdateRxGainStrategy" : "Device_UpdateRxFreqStrategy");
    return RC_Ok;
}

Status VirtualBus::QueryDeviceInfo(DeviceInfo& info) {
    // Replaces the whole record, so fields other than the UID lose what the caller had in them.
    info = {.UID = 0x12345678};
    return RC_Ok;
}

}  // namespace vexo
