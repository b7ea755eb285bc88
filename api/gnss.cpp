// The GNSS receiver and the disciplined oscillator.
#include "core/device/gnss.hpp"

#include <tuple>

#include "api/device_object.hpp"
#include "api/guard.hpp"
#include "core/bus/state_words.hpp"
#include "core/device/receiver_control.hpp"
#include "core/device/services.hpp"

using namespace vexo;

namespace {

Status RefreshState(DeviceObject** slot, const void* result) {
    return WithHandle(slot, {result}, [](DeviceObject& device) {
        return FailAs(RefreshDeviceState(device.core), RC_BusTransferFailed);
    });
}

}  // namespace

int32_t Device_GetGNSSInfo(DeviceObject** slot, GNSSInfo* info) {
    return WithHandle(slot, {info}, [&](DeviceObject& device) {
        *info = vexo::Device_GetGNSSInfo(device.core.state, device.core.last_packet.altitude);
    });
}

int32_t Device_GetGNSSInfo_Realtime(DeviceObject** slot, GNSSInfo* info) {
    return WithHandle(slot, {info}, [&](DeviceObject& device) {
        return vexo::Device_GetGNSSInfo_Realtime(device.core.bus, *info);
    });
}

int32_t Device_GetGNSSAltitude(DeviceObject** slot, uint16_t* altitude) {
    return WithHandle(slot, {altitude},
                      [&](DeviceObject& device) { *altitude = device.core.last_packet.altitude; });
}

int32_t Device_GetGNSSAltitude_Realtime(DeviceObject** slot, uint16_t* altitude) {
    return WithHandle(slot, {altitude}, [&](DeviceObject& device) {
        return vexo::Device_GetGNSSAltitude_Realtime(device.core.bus, *altitude);
    });
}

int32_t Device_GetGNSS_SatDate(DeviceObject** slot, uint8_t* sat_date) {
    return WithHandle(slot, {sat_date}, [&](DeviceObject& device) {
        vexo::Device_GetGNSS_SatDate(device.core.last_packet, GNSSSatDate(sat_date, GNSSSatDate::extent));
    });
}

int32_t Device_GetGNSS_SatDate_Realtime(DeviceObject** slot, uint8_t* sat_date) {
    return WithHandle(slot, {sat_date}, [&](DeviceObject& device) {
        return vexo::Device_GetGNSS_SatDate_Realtime(device.core.bus,
                                                     GNSSSatDate(sat_date, GNSSSatDate::extent));
    });
}

int32_t Device_AnysisGNSSTime(double time, uint16_t* hour, uint16_t* minute, uint16_t* second, uint16_t* year,
                              uint16_t* month, uint16_t* day) {
    return Guarded({hour, minute, second, year, month, day}, [&] {
        const GnssTime utc = vexo::Device_AnysisGNSSTime(time);
        std::tie(*hour, *minute, *second) = std::tie(utc.hour, utc.minute, utc.second);
        std::tie(*year, *month, *day) = std::tie(utc.year, utc.month, utc.day);
    });
}

int32_t Device_SetGNSSAntennaState(DeviceObject** slot, uint32_t state) {
    return WithHandle(slot, {}, [&](DeviceObject& device) {
        return vexo::Device_SetGNSSAntennaState(device.core.bus, state);
    });
}

int32_t Device_GetGNSSAntennaState(DeviceObject** slot, uint32_t* state) {
    return WithHandle(slot, {state},
                      [&](DeviceObject& device) { *state = GnssFlags(device.core.state).AntennaState(); });
}

int32_t Device_GetGNSSAntennaState_Realtime(DeviceObject** slot, uint32_t* state) {
    VEXO_TRY(RefreshState(slot, state));
    return Device_GetGNSSAntennaState(slot, state);
}

int32_t Device_SetDOCXOWorkMode(DeviceObject** slot, uint32_t mode) {
    return WithHandle(
        slot, {}, [&](DeviceObject& device) { return vexo::Device_SetDOCXOWorkMode(device.core.bus, mode); });
}

int32_t Device_GetDOCXOWorkMode(DeviceObject** slot, uint32_t* mode) {
    return WithHandle(slot, {mode},
                      [&](DeviceObject& device) { *mode = GnssFlags(device.core.state).DocxoMode(); });
}

int32_t Device_GetDOCXOWorkMode_Realtime(DeviceObject** slot, uint32_t* mode) {
    VEXO_TRY(RefreshState(slot, mode));
    return Device_GetDOCXOWorkMode(slot, mode);
}
