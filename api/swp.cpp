// The swept spectrum analyser.

#include "vexo/swp.h"

#include "api/device_object.hpp"
#include "api/guard.hpp"
#include "receive/swp/diagnostics.hpp"
#include "receive/swp/profile.hpp"
#include "receive/swp/readers.hpp"

using namespace vexo;

int32_t SWP_ProfileDeInit(DeviceObject** slot, SWP_Profile* profile) {
    return WithHandle(slot, {profile},
                      [&](DeviceObject& device) { *profile = vexo::SWP_ProfileDeInit(device.core); });
}

int32_t SWP_EZProfileDeInit(DeviceObject** slot, SWP_EZProfile* profile) {
    return WithHandle(slot, {profile},
                      [&](DeviceObject& device) { *profile = vexo::SWP_EZProfileDeInit(device.core); });
}

int32_t SWP_Configuration(DeviceObject** slot, const SWP_Profile* in, SWP_Profile* out, SWP_TraceInfo* info) {
    return WithHandle(slot, {in, out, info}, [&](DeviceObject& device) {
        return vexo::SWP_Configuration(device.core, device.sweep, *in, *out, *info);
    });
}

int32_t SWP_EZConfiguration(DeviceObject** slot, const SWP_EZProfile* in, SWP_EZProfile* out,
                            SWP_TraceInfo* info) {
    return WithHandle(slot, {in, out, info}, [&](DeviceObject& device) -> Status {
        SWP_Profile full = Expand(device.core, *in);
        VEXO_TRY(vexo::SWP_Configuration(device.core, device.sweep, full, full, *info));
        *out = Shorten(full);
        return RC_Ok;
    });
}

int32_t SWP_AutoSet(DeviceObject** slot, int32_t preset, const SWP_Profile* in, SWP_Profile* out,
                    SWP_TraceInfo* info, uint8_t apply) {
    return WithHandle(slot, {in, out}, [&](DeviceObject&) -> Status {
        *out = *in;
        VEXO_TRY(ApplyPreset(preset, *out));
        return apply == 1 ? SWP_Configuration(slot, out, out, info) : RC_Ok;
    });
}

int32_t SWP_GetFullSweep(DeviceObject** slot, double* frequencies, float* levels, MeasAuxInfo* aux) {
    return WithHandle(slot, {frequencies, levels, aux}, [&](DeviceObject& device) {
        return vexo::SWP_GetFullSweep(device.core, device.sweep, {frequencies, levels}, *aux);
    });
}

int32_t SWP_GetPartialSweep(DeviceObject** slot, double* frequencies, float* levels, uint32_t* hop_index,
                            uint32_t* frame_index, MeasAuxInfo* aux) {
    return WithHandle(slot, {frequencies, levels, hop_index, frame_index, aux}, [&](DeviceObject& device) {
        return vexo::SWP_GetPartialSweep(device.core, device.sweep, {frequencies, levels}, *hop_index,
                                         *frame_index, *aux);
    });
}

int32_t SWP_GetPartialSweep_PM1(DeviceObject** slot, SWP_PartialRecord* record) {
    if (record == nullptr) return RC_Failed;
    return WithHandle(slot, {record->Frequencies, record->Levels}, [&](DeviceObject& device) {
        return vexo::SWP_GetPartialSweep_PM1(device.core, device.sweep, *record);
    });
}

int32_t SWP_GetPartialUpdatedFullSweep(DeviceObject** slot, double* frequencies, float* levels,
                                       uint32_t* hop_index, uint32_t* frame_index, MeasAuxInfo* aux) {
    return WithHandle(slot, {frequencies, levels, hop_index, frame_index, aux}, [&](DeviceObject& device) {
        return vexo::SWP_GetPartialUpdatedFullSweep(device.core, device.sweep, {frequencies, levels},
                                                    *hop_index, *frame_index, *aux);
    });
}

void SWP_ResetTraceHold(DeviceObject** slot) {
    WithHandle(slot, {}, [](DeviceObject& device) { vexo::SWP_MaxHoldReset(device.sweep); });
}

void SWP_MaxHoldReset(DeviceObject** slot) {
    SWP_ResetTraceHold(slot);
}

int32_t SWP_GetAmplitudeCalibrationTrace(DeviceObject** slot, double* frequencies, float* corrections,
                                         float* temperature) {
    return WithHandle(slot, {frequencies, corrections, temperature}, [&](DeviceObject& device) {
        return vexo::SWP_GetAmplitudeCalibrationTrace(device.core, device.sweep, frequencies, corrections,
                                                      *temperature);
    });
}

int32_t SWP_GetDebugInfo(DeviceObject** slot, double frequency, SWP_DebugInfo* info) {
    return WithHandle(slot, {info}, [&](DeviceObject& device) {
        return vexo::SWP_GetDebugInfo(device.core, device.sweep, frequency, *info);
    });
}

uint32_t DSP_IFCalibration(DeviceObject** slot, const double* frequencies, float* trace, int32_t count) {
    const auto points = static_cast<std::size_t>(std::max(count, 0));
    return WithHandle(
        slot, points == 0 ? Required{} : Required{frequencies, trace}, [&](DeviceObject& device) {
            return static_cast<Status>(
                vexo::DSP_IFCalibration(device.core, device.sweep, {frequencies, points}, {trace, points}));
        });
}
