// The signal source.

#include "vexo/sig.h"

#include "api/device_object.hpp"
#include "api/guard.hpp"
#include "transmit/sig/level_download.hpp"

using namespace vexo;

int32_t SIG_ProfileDeInit(DeviceObject** slot, SIG_Profile* profile) {
    return WithHandle(slot, {profile},
                      [&](DeviceObject& device) { vexo::SIG_ProfileDeInit(device.core, *profile); });
}

int32_t SIG_Configuration(DeviceObject** slot, const SIG_Profile* in, SIG_Profile* out, uint32_t* points) {
    return WithHandle(slot, {in, out, points}, [&](DeviceObject& device) {
        const Status status = vexo::SIG_Configuration(device.core, device.sig, *in);
        if (WasApplied(status)) {
            *out = device.sig.profile;
            *points = device.sig.points;
        }
        return status;
    });
}

int32_t SIG_SendIQStream(DeviceObject** slot, const void* data, int32_t bytes) {
    return WithHandle(slot, {data}, [&](DeviceObject& device) -> Status {
        if (bytes < 0) return RC_NotSupported;
        const Bytes samples(static_cast<const uint8_t*>(data), bytes);
        return vexo::SIG_SendIQStream(device.core.bus, device.sig, samples);
    });
}

int32_t SIG_UpdateHeaderTailSize(DeviceObject** slot, uint32_t* header, uint32_t* tail) {
    return WithHandle(slot, {header, tail}, [&](DeviceObject& device) {
        vexo::SIG_UpdateHeaderTailSize(device.sig, *header, *tail);
    });
}

int32_t SIG_BusTriggerStart(DeviceObject** slot) {
    return WithHandle(slot, {}, [](DeviceObject& device) {
        return Instruct(device.core.bus, device.sig, InstructionCode::Device_TxBusTriggerStart);
    });
}

int32_t SIG_BusTriggerStop(DeviceObject** slot) {
    return WithHandle(slot, {}, [](DeviceObject& device) {
        return Instruct(device.core.bus, device.sig, InstructionCode::Device_TxBusTriggerStop);
    });
}

int32_t SIG_DownloadCalibrationData(DeviceObject** slot) {
    return WithHandle(slot, {}, [](DeviceObject& device) {
        return vexo::SIG_DownloadCalibrationData(device.core, device.sig.levels);
    });
}
