// The IQ stream, and the procedures that rest on it.

#include "vexo/iqs.h"

#include "api/device_object.hpp"
#include "api/guard.hpp"
#include "receive/iqs/procedures.hpp"

using namespace vexo;

int32_t IQS_ProfileDeInit(DeviceObject** slot, IQS_Profile* profile) {
    return WithHandle(slot, {profile},
                      [&](DeviceObject& device) { vexo::IQS_ProfileDeInit(device.core, *profile); });
}

int32_t IQS_EZProfileDeInit(DeviceObject** slot, IQS_EZProfile* profile) {
    return WithHandle(slot, {profile},
                      [&](DeviceObject& device) { vexo::IQS_EZProfileDeInit(device.core, *profile); });
}

int32_t IQS_Configuration(DeviceObject** slot, const IQS_Profile* in, IQS_Profile* out,
                          IQS_StreamInfo* info) {
    return WithHandle(slot, {in, out, info}, [&](DeviceObject& device) {
        return vexo::IQS_Configuration(device.core, device.iqs, *in, *out, *info);
    });
}

int32_t IQS_EZConfiguration(DeviceObject** slot, const IQS_EZProfile* in, IQS_EZProfile* out,
                            IQS_StreamInfo* info) {
    return WithHandle(slot, {in, out, info}, [&](DeviceObject& device) {
        return vexo::IQS_EZConfiguration(device.core, device.iqs, *in, *out, *info);
    });
}

int32_t IQS_GetIQStream_PM1(DeviceObject** slot, IQStream* stream) {
    return WithHandle(slot, {stream}, [&](DeviceObject& device) {
        return vexo::IQS_GetIQStream_PM1(device.core, device.iqs, *stream);
    });
}

int32_t IQS_GetIQStream(DeviceObject** slot, void** samples, float* scale, TriggerInfo* trigger,
                        MeasAuxInfo* aux) {
    return WithHandle(slot, {samples, scale, trigger, aux}, [&](DeviceObject& device) {
        return vexo::IQS_GetIQStream(device.core, device.iqs, *samples, *scale, *trigger, *aux);
    });
}

int32_t IQS_GetIQStream_Data(DeviceObject** slot, void* samples) {
    return WithHandle(slot, {samples}, [&](DeviceObject& device) {
        return vexo::IQS_GetIQStream_Data(device.core, device.iqs, samples);
    });
}

int32_t IQS_MultiDevice_WaitExternalSync(DeviceObject** slot, const IQS_Profile* profile) {
    return WithHandle(slot, {profile}, [&](DeviceObject& device) {
        return vexo::IQS_MultiDevice_WaitExternalSync(device.core, device.iqs, *profile);
    });
}

int32_t Device_CalibrateRefClock(DeviceObject** slot, uint32_t trigger_select, double interval,
                                 uint64_t count, int8_t write, double* ref_clock) {
    return WithHandle(slot, {ref_clock}, [&](DeviceObject& device) {
        const ReferencePulses pulses{
            .trigger_select = trigger_select, .interval_s = interval, .count = count};
        return vexo::Device_CalibrateRefClock(device.core, device.iqs, pulses, write == 1, *ref_clock);
    });
}
