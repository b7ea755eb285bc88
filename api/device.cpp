// Questions about an open device, and its settings outside any mode.

#include "vexo/device.h"

#include <ctime>

#include "api/device_object.hpp"
#include "api/guard.hpp"
#include "core/calibration/if_download.hpp"
#include "core/device/boot_report.hpp"
#include "core/device/receiver_control.hpp"
#include "core/device/services.hpp"
#include "support/text.hpp"

using namespace vexo;

// Needs no handle, so a host can ask before it opens a device.
int32_t Get_APIVersion(void) {
    return kApiVersion;
}

int32_t Device_GetLocalTime(uint32_t* hour, uint32_t* minute, uint32_t* second, int32_t print) {
    return Guarded({hour, minute, second}, [&] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        // Fills the local struct, whereas localtime would return storage that other threads may
        // overwrite.
        localtime_r(&now, &local);
        *hour = local.tm_hour;
        *minute = local.tm_min;
        *second = local.tm_sec;
        if (print != 0) Print("\nLocal time: %d:%d:%d\n", local.tm_hour, local.tm_min, local.tm_sec);
    });
}

// Answers from the copy held in the core without any bus traffic, so it shows the identity as last
// read.
int32_t Device_QueryDeviceInfo(DeviceObject** slot, DeviceInfo* info) {
    return WithHandle(slot, {info}, [&](DeviceObject& device) { *info = device.core.info; });
}

int32_t Device_QueryDeviceInfo_Realtime(DeviceObject** slot, DeviceInfo* info) {
    return WithHandle(slot, {info}, [&](DeviceObject& device) {
        // Reads into the core's own copy, so later calls of Device_QueryDeviceInfo see the new
        // values too.
        const Status status = Bus_QueryDeviceInfo(device.core.bus, device.core.info);
        *info = device.core.info;
        // The info is copied out even if the query failed, so the host must look at the status
        // before it takes the values as fresh.
        return status;
    });
}

// Gives the state last stored in the core. Device_QueryDeviceState_Realtime refreshes that same
// copy first.
int32_t Device_QueryDeviceState(DeviceObject** slot, DeviceState* state) {
    return WithHandle(slot, {state}, [&](DeviceObject& device) { *state = device.core.state; });
}

int32_t Device_QueryDeviceState_Realtime(DeviceObject** slot, DeviceState* state) {
    return WithHandle(slot, {state}, [&](DeviceObject& device) {
        // As with the device info, the stored state is handed over whether or not the refresh
        // worked, and the status tells which.
        const Status status = RefreshDeviceState(device.core);
        *state = device.core.state;
        return status;
    });
}

// Both parts are taken from the last packet kept in the core, not from core.info, and nothing is
// asked of the device here.
int32_t Device_GetFullUID(DeviceObject** slot, uint64_t* uid, uint32_t* extension) {
    return WithHandle(slot, {uid, extension}, [&](DeviceObject& device) {
        *uid = device.core.last_packet.device.UID;
        *extension = device.core.last_packet.uid_extension;
    });
}

int32_t Device_SetSysPowerState(DeviceObject** slot, uint32_t state) {
    return WithHandle(slot, {}, [&](DeviceObject& device) {
        return vexo::Device_SetSysPowerState(device.core.bus, state);
    });
}

int32_t Device_SetFanState(DeviceObject** slot, uint32_t state, float temperature) {
    return WithHandle(slot, {}, [&](DeviceObject& device) {
        return vexo::Device_SetFanState(device.core.bus, state, temperature);
    });
}

int32_t Devcie_SetFreqResponseCompensation(DeviceObject** slot, uint8_t enable, const double* frequencies,
                                           const float* values, uint8_t count) {
    // Switching off counts as a curve of no points: enable 0 with count 3 gives 0, and enable 1
    // with count 3 gives 3. The arrays may then be null.
    const std::size_t points = enable != 0 ? count : 0;
    // Comes before the handle check, because the need for the arrays depends on enable and not on
    // the device.
    if (points != 0 && (frequencies == nullptr || values == nullptr)) return RC_Failed;
    return WithHandle(slot, {}, [&](DeviceObject& device) {
        return SetFreqResponseCompensation(device.core.calibration.compensation, {frequencies, points},
                                           {values, points});
    });
}

int32_t Device_GenerateLinearIFCalibration(const float* response, float* table) {
    // The length is fixed and no count is passed, so both host arrays must hold this many floats.
    // The spans below carry it in their type.
    constexpr std::size_t kPoints = IfaCalData::kDownloadPoints;
    return Guarded({response, table}, [&] {
        vexo::Device_GenerateLinearIFCalibration(std::span<const float, kPoints>(response, kPoints),
                                                 std::span<float, kPoints>(table, kPoints));
    });
}

int32_t Device_SetIPAddr(DeviceObject** slot, int32_t mode, const uint32_t* address, const uint32_t* mask) {
    // Only address is required. A null mask passes this check and is handed on as it is.
    return WithHandle(slot, {address}, [&](DeviceObject& device) {
        return vexo::Device_SetIPAddr(device.core.bus, mode, address, mask);
    });
}

// A second name for Device_SetIPAddr, with the same checks and result.
int32_t Device_ChangeIPAddr(DeviceObject** slot, int32_t mode, const uint32_t* address,
                            const uint32_t* mask) {
    return Device_SetIPAddr(slot, mode, address, mask);
}

int32_t Device_RestartNetwork(DeviceObject** slot) {
    return WithHandle(slot, {},
                      [](DeviceObject& device) { return vexo::Device_RestartNetwork(device.core.bus); });
}

// The slot is not emptied and the bus is not closed here, so the host must still call Device_Close
// to free the handle.
int32_t Device_Reboot(DeviceObject** slot) {
    return WithHandle(slot, {}, [](DeviceObject& device) { return vexo::Device_Reboot(device.core.bus); });
}
