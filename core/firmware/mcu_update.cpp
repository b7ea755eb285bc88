#include <tuple>

#include "core/bus/model_traits.hpp"
#include "core/firmware/mcu_bootloader.hpp"
#include "core/firmware/update.hpp"
#include "support/text.hpp"

namespace vexo {
namespace {

using namespace std::chrono_literals;

constexpr int kAttempts = 10;

// An instrument that cannot say what it is keeps its bootloader: the wrong one is worse than an old one.
Status RenewOldBootloader(UsbBus& bus, const std::string& firmware_path, const Wait& wait) {
    DeviceInfo info{};
    if (bus.QueryDeviceInfo(info) != RC_Ok) return RC_Ok;
    const ModelTraits traits = TraitsOf(info);
    if (!traits.firmware.old_bootloader) return RC_Ok;

    const std::string folder = firmware_path.substr(0, firmware_path.rfind('/') + 1);
    const auto bootloader = ReadMcuFile(folder + traits.boot_image);
    if (!bootloader) return RC_FirmwareFileOpenFailed;
    VEXO_TRY(FwUpdate_DownloadMCUFile(bus.Device(), *bootloader, wait));
    Print("MCU new boot is ready\n");
    return RC_Ok;
}

Status CyclePower(UsbBus& bus, const Wait& wait) {
    for (const std::uint16_t state : {kPowerOff, kPowerOn}) {
        VEXO_TRY(
            FailAs(bus.SendRxInstruction(InstructionCode::Device_UpdateSysPowerState, state, {}), RC_Failed));
        wait(100ms);
    }
    return RC_Ok;
}

}  // namespace

Status Device_MCUFirmwareUpdate(std::uint32_t device_index, const std::string& path, const Wait& wait) {
    Print("Ready to update MCU firmware, please wait for about 3 minutes\n");
    // Read first, so that a wrong path leaves the instrument as it was.
    const auto firmware = ReadMcuFile(path);
    if (!firmware) return RC_FirmwareFileOpenFailed;

    auto device = UsbDevice::Open(device_index);
    if (!device) return RC_Failed;
    UsbBus bus(std::move(device));

    // Broken firmware may not take this, and needs the update all the more.
    std::ignore = bus.SendRxInstruction(InstructionCode::Device_ResetRxConfiguration, 0, {});
    VEXO_TRY(RenewOldBootloader(bus, path, wait));

    for (int attempt = 1;; ++attempt) {
        VEXO_TRY(CyclePower(bus, wait));
        const Status status = FwUpdate_DownloadMCUFile(bus.Device(), *firmware, wait);
        if (status == RC_Ok || attempt == kAttempts) return status;
    }
}

}  // namespace vexo
