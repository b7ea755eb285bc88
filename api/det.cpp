// The power detector.

#include "vexo/det.h"

#include "api/device_object.hpp"
#include "api/guard.hpp"

using namespace vexo;

// The defaults are worked out from the device's core, so an open handle is needed before a profile
// can be filled.
int32_t DET_ProfileDeInit(DeviceObject** slot, DET_Profile* profile) {
    return WithHandle(slot, {profile},
                      [&](DeviceObject& device) { vexo::DET_ProfileDeInit(device.core, *profile); });
}

int32_t DET_EZProfileDeInit(DeviceObject** slot, DET_EZProfile* profile) {
    return WithHandle(slot, {profile},
                      [&](DeviceObject& device) { vexo::DET_EZProfileDeInit(device.core, *profile); });
}

// The request stays untouched in `in`, and the settings as configured come back in `out`. What
// later reads need is kept in device.det.
int32_t DET_Configuration(DeviceObject** slot, const DET_Profile* in, DET_Profile* out, DET_Info* info) {
    return WithHandle(slot, {in, out, info}, [&](DeviceObject& device) {
        return vexo::DET_Configuration(device.core, device.det, *in, *out, *info);
    });
}

// Uses the same device.det as the full configuration, so DET_GetPowerStream serves both.
int32_t DET_EZConfiguration(DeviceObject** slot, const DET_EZProfile* in, DET_EZProfile* out,
                            DET_Info* info) {
    return WithHandle(slot, {in, out, info}, [&](DeviceObject& device) {
        return vexo::DET_EZConfiguration(device.core, device.det, *in, *out, *info);
    });
}

int32_t DET_GetPowerStream(DeviceObject** slot, float* points, float* scale, TriggerInfo* trigger,
                           MeasAuxInfo* aux) {
    return WithHandle(slot, {points, scale, trigger, aux}, [&](DeviceObject& device) {
        // points is passed on without a length. The host must size it from the PointsPerPacket of
        // the last configuration.
        return vexo::DET_GetPowerStream(device.core, device.det, points, *scale, *trigger, *aux);
    });
}
