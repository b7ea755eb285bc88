// The firmware updates. Each opens the instrument itself.
#include "vexo/firmware.h"

#include "api/guard.hpp"
#include "core/firmware/update.hpp"

using namespace vexo;

int32_t Device_UpdateFirmware(uint32_t device_index, int32_t target, const char* path) {
    return target == FirmwareTarget_MCU ? Device_MCUFirmwareUpdate(device_index, path)
                                        : Device_FPGAFirmwareUpdate(device_index, path);
}

int32_t Device_MCUFirmwareUpdate(uint32_t device_index, const char* path) {
    return Guarded({path}, [&] { return vexo::Device_MCUFirmwareUpdate(device_index, path, Sleep); });
}

int32_t Device_FPGAFirmwareUpdate(uint32_t device_index, const char* path) {
    return Guarded({path}, [&] { return vexo::Device_FPGAFirmwareUpdate(device_index, std::string(path)); });
}

int32_t Device_GNSSFirmwareUpdate(uint32_t device_index, const char* path) {
    return Guarded({path}, [&] { return vexo::Device_GNSSFirmwareUpdate(device_index, path, Sleep); });
}
