// The trigger and timer commands of the streaming modes. Each is one instruction, whatever the mode.

#include "api/device_object.hpp"
#include "api/guard.hpp"
#include "core/device/receiver_control.hpp"

using namespace vexo;
using enum InstructionCode;

namespace {

Status Send(DeviceObject** slot, InstructionCode code) {
    return WithHandle(slot, {}, [&](DeviceObject& device) { return SendRxCommand(device.core, code); });
}

}  // namespace

int32_t IQS_BusTriggerStart(DeviceObject** slot) {
    return Send(slot, Device_RxBusTriggerStart);
}

int32_t IQS_BusTriggerStop(DeviceObject** slot) {
    return Send(slot, Device_RxBusTriggerStop);
}

int32_t IQS_SyncTimer(DeviceObject** slot) {
    return Send(slot, Device_SyncTimer);
}

int32_t IQS_SyncTimerByExtTrigger_Single(DeviceObject** slot) {
    return Send(slot, Device_SyncTimer);
}

int32_t IQS_MultiDevice_Run(DeviceObject** slot) {
    return Send(slot, Device_MultiDeviceRun);
}

int32_t DET_BusTriggerStart(DeviceObject** slot) {
    return Send(slot, Device_RxBusTriggerStart);
}

int32_t DET_BusTriggerStop(DeviceObject** slot) {
    return Send(slot, Device_RxBusTriggerStop);
}

int32_t DET_SyncTimer(DeviceObject** slot) {
    return Send(slot, Device_SyncTimer);
}

int32_t DET_SyncTimerByExtTrigger_Single(DeviceObject** slot) {
    return Send(slot, Device_SyncTimer);
}

int32_t RTA_BusTriggerStart(DeviceObject** slot) {
    return Send(slot, Device_RxBusTriggerStart);
}

int32_t RTA_BusTriggerStop(DeviceObject** slot) {
    return Send(slot, Device_RxBusTriggerStop);
}

int32_t RTA_SyncTimer(DeviceObject** slot) {
    return Send(slot, Device_SyncTimer);
}

int32_t RTA_SyncTimerByExtTrigger_Single(DeviceObject** slot) {
    return Send(slot, Device_SyncTimer);
}

int32_t RTA_SpectrumMaskTrigger_Run(DeviceObject** slot) {
    return Send(slot, Device_SpectrumMaskTriggerRun);
}

int32_t RTA_SpectrumMaskTrigger_Stop(DeviceObject** slot) {
    return Send(slot, Device_SpectrumMaskTriggerStop);
}
