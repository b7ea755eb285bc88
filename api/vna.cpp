// The network analyser.

#include "vexo/vna.h"

#include "api/device_object.hpp"
#include "api/guard.hpp"
#include "transmit/vna/profile.hpp"
#include "transmit/vna/readers.hpp"

using namespace vexo;

int32_t VNA_ProfileDeInit(DeviceObject** slot, VNA_Profile* profile) {
    return WithHandle(slot, {profile}, [&](DeviceObject& device) {
        *profile = DefaultVnaProfile(device.core.calibration.ref_clock_hz);
    });
}

int32_t VNA_Configuration(DeviceObject** slot, const VNA_Profile* in, VNA_Profile* out, VNA_Info* info) {
    return WithHandle(slot, {in, out, info}, [&](DeviceObject& device) {
        const Status status = vexo::VNA_Configuration(device.core, device.sig, device.vna, *in);
        if (WasApplied(status)) {
            *out = device.vna.profile;
            *info = device.vna.sweep;
        }
        return status;
    });
}

int32_t VNA_GetIQStream(DeviceObject** slot, double* i1, double* q1, double* i2, double* q2,
                        int32_t /*unused*/, int32_t* index) {
    return WithHandle(slot, {i1, q1, i2, q2, index}, [&](DeviceObject& device) {
        return vexo::VNA_GetIQStream(device.core.bus, device.vna, {i1, q1}, {i2, q2}, *index);
    });
}

int32_t VNA_GetPartialSweep(DeviceObject** slot, double* frequency, double* magnitude_db,
                            double* phase_degrees, int32_t* index) {
    return WithHandle(slot, {frequency, magnitude_db, phase_degrees, index}, [&](DeviceObject& device) {
        return vexo::VNA_GetPartialSweep(device.core.bus, device.vna,
                                         {frequency, magnitude_db, phase_degrees}, *index);
    });
}

int32_t VNA_GetFullSweep(DeviceObject** slot, double* frequencies, double* magnitudes_db,
                         double* phases_degrees) {
    return WithHandle(slot, {frequencies, magnitudes_db, phases_degrees}, [&](DeviceObject& device) {
        return vexo::VNA_GetFullSweep(device.core.bus, device.vna,
                                      {frequencies, magnitudes_db, phases_degrees});
    });
}

int32_t VNA_Calibration(DeviceObject** slot, uint32_t standard) {
    return WithHandle(slot, {}, [&](DeviceObject& device) {
        return vexo::VNA_Calibration(device.core, device.sig, device.vna, standard);
    });
}

int32_t VNA_Calibration_Done(DeviceObject** slot) {
    return WithHandle(slot, {}, [](DeviceObject& device) { return vexo::VNA_Calibration_Done(device.vna); });
}

int32_t VNA_SaveCalibrationData(DeviceObject** slot, const char* path) {
    return WithHandle(slot, {path}, [&](DeviceObject& device) {
        return device.vna.correction.Save(path) ? RC_Ok : RC_Failed;
    });
}

int32_t VNA_LoadCalibrationData(DeviceObject** slot, const char* path) {
    return WithHandle(slot, {path}, [&](DeviceObject& device) {
        return device.vna.correction.Load(path, device.vna.sweep) ? RC_Ok : RC_Failed;
    });
}
