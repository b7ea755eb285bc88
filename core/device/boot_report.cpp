#include "core/device/boot_report.hpp"

#include <span>

#include "support/numeric.hpp"
#include "support/text.hpp"

namespace vexo {
namespace {

using Codes = std::span<std::int32_t, VEXO_MAX_BOOT_CODES>;

void Append(Codes codes, std::int32_t& count, Status code) {
    if (code != RC_Ok && count < std::ssize(codes)) codes[count++] = code;
}

// The record comes back from the host, so its count may be anything.
int Listed(std::int32_t count) {
    return Range{0, VEXO_MAX_BOOT_CODES}.Clamp(count);
}

void PrintErrors(const BootInfo& report) {
    Print("\nDevice open is failed, %d errors are occured:\n", report.ErrorCount);
    for (int i = 0; i < Listed(report.ErrorCount); ++i) {
        Print("\nError %d ErrorCode: %d\n", i + 1, report.ErrorCodes[i]);
    }
}

void PrintSuccess(const BootInfo& report) {
    constexpr const char* kGbkColon = "\xA3\xBA";
    const DeviceInfo& device = report.DeviceInfo;
    Print("\nDevice open is successful. Boot information:\n\n");
    Print("UID: %08x\n", static_cast<std::uint32_t>(device.UID));
    Print("Model: %d\n", device.Model);
    Print("Hardware Version: %d\n", device.HardwareVersion);
    Print("FPGA Firmware Version: %d\n", static_cast<int>(device.FPGAFirmwareVersion));
    Print("MCU Firmware Version: %d\n", static_cast<int>(device.MCUFirmwareVersion));
    Print("Bus Speed%s%d\n", kGbkColon, static_cast<int>(report.BusSpeed));
    Print("Bus Version%s%d\n", kGbkColon, static_cast<int>(report.BusVersion));
    Print("API Version%s%d\n", kGbkColon, static_cast<int>(report.APIVersion));
    for (int i = 0; i < Listed(report.WarningCount); ++i) {
        Print("\nWarningCode %d: %d\n", i + 1, report.WarningCodes[i]);
    }
}

}  // namespace

void RecordError(BootInfo& report, Status code) {
    Append(report.ErrorCodes, report.ErrorCount, code);
}

void RecordWarning(BootInfo& report, Status code) {
    Append(report.WarningCodes, report.WarningCount, code);
}

void Device_PrintBootInformation(const BootInfo& report) {
    if (report.ErrorCount > 0) {
        PrintErrors(report);
    } else {
        PrintSuccess(report);
    }
}

}  // namespace vexo
