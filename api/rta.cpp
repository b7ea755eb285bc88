// The real-time spectrum.

#include "vexo/rta.h"

#include "api/device_object.hpp"
#include "api/guard.hpp"

using namespace vexo;

int32_t RTA_ProfileDeInit(DeviceObject** slot, RTA_Profile* profile) {
    return WithHandle(slot, {profile},
                      [&](DeviceObject& device) { vexo::RTA_ProfileDeInit(device.core, *profile); });
}

int32_t RTA_EZProfileDeInit(DeviceObject** slot, RTA_EZProfile* profile) {
    return WithHandle(slot, {profile},
                      [&](DeviceObject& device) { vexo::RTA_EZProfileDeInit(device.core, *profile); });
}

int32_t RTA_Configuration(DeviceObject** slot, const RTA_Profile* in, RTA_Profile* out, RTA_FrameInfo* info) {
    return WithHandle(slot, {in, out, info}, [&](DeviceObject& device) {
        return vexo::RTA_Configuration(device.core, device.rta, *in, *out, *info);
    });
}

int32_t RTA_EZConfiguration(DeviceObject** slot, const RTA_EZProfile* in, RTA_EZProfile* out,
                            RTA_FrameInfo* info) {
    return WithHandle(slot, {in, out, info}, [&](DeviceObject& device) {
        return vexo::RTA_EZConfiguration(device.core, device.rta, *in, *out, *info);
    });
}

int32_t RTA_GetRealTimeSpectrum(DeviceObject** slot, uint8_t* spectrum, uint16_t* bitmap, RTA_PlotInfo* plot,
                                TriggerInfo* trigger, MeasAuxInfo* aux) {
    return WithHandle(slot, {spectrum, bitmap, plot, trigger, aux}, [&](DeviceObject& device) {
        return vexo::RTA_GetRealTimeSpectrum(device.core, device.rta, {spectrum, *plot, *trigger, *aux},
                                             bitmap);
    });
}

int32_t RTA_GetRealTimeSpectrum_Raw(DeviceObject** slot, uint8_t* spectrum, RTA_PlotInfo* plot,
                                    TriggerInfo* trigger, MeasAuxInfo* aux) {
    return WithHandle(slot, {spectrum, plot, trigger, aux}, [&](DeviceObject& device) {
        return vexo::RTA_GetRealTimeSpectrum_Raw(device.core, device.rta, {spectrum, *plot, *trigger, *aux});
    });
}

int32_t RTA_SpectrumMaskTrigger_SetMask(DeviceObject** slot, uint32_t count, const double* frequencies,
                                        const float* levels, double* mask_frequencies, float* mask_levels) {
    return WithHandle(slot, {frequencies, levels, mask_frequencies, mask_levels}, [&](DeviceObject& device) {
        return vexo::RTA_SpectrumMaskTrigger_SetMask(device.core, device.rta, {frequencies, count},
                                                     {levels, count}, mask_frequencies, mask_levels);
    });
}
