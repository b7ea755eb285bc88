// The life of a device: the order of opening, and closing.

#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "api/device_object.hpp"
#include "api/guard.hpp"
#include "core/device/boot_report.hpp"
#include "core/device/bring_up.hpp"
#include "core/device/receiver_control.hpp"
#include "core/device/table_download.hpp"
#include "receive/iqs/procedures.hpp"
#include "transmit/sig/level_download.hpp"

using namespace vexo;

namespace {

constexpr std::uint16_t kTransferKbAtOpen = 16;

// A step that passed records nothing and gives 0. A failed one goes into the report with its own code, which
// says most, and ends the open with `result` where the open has a code of its own for that step (-1 for no
// link, -8 for a failed transfer), or else with the step's code too.
Status Device_CheckOpenStep(BootInfo& report, Status status, std::optional<Status> result = {}) {
    RecordError(report, status);
    return FailAs(status, result.value_or(status));
}

// Power, reset, identity and transfer size, which the open checks as one step: the report gets the code of
// the part that failed (a refused power-on is -11, a lost Ethernet link its socket code), and the open
// returns -8 whichever it was.
Status EstablishContact(DeviceCore& core, BootInfo& report) {
    VEXO_TRY(PowerOn(core, report));
    VEXO_TRY(ResetReceiver(core));
    VEXO_TRY(Identify(core, report));
    return Bus_SetTransferSize(core.bus, kTransferKbAtOpen);
}

Status PrepareReceiver(DeviceCore& core, BootInfo& report) {
    VEXO_TRY(Device_CheckOpenStep(report, LoadReceiverCalibration(core, report)));
    DSP_BenchmarkFFT(core.timings);
    DSP_BenchmarkDDC(core.timings);
    VEXO_TRY(Device_CheckOpenStep(report, SendStrategies(core)));
    // Should this fail, the first configuration that learns the temperature sends the right tables.
    std::ignore = RefreshDeviceState(core);
    VEXO_TRY(Device_CheckOpenStep(report, Device_DownloadIFCalibration(core), RC_BusTransferFailed));
    if (core.traits.receiver.corrects_iq) LoadIqCalibration(core, report);
    return RC_Ok;
}

// Without its files the analyser reports raw ratios, so their absence is only a warning.
void PrepareNetworkAnalyser(DeviceObject& device, BootInfo& report) {
    VnaCalData files;
    RecordWarning(report, CalFile_LoadVCK(device.core.cal_files, files));
    RecordWarning(report, CalFile_LoadVCR(device.core.cal_files, files));
    device.vna.correction = VnaCorrection(std::move(files));
}

Status PrepareTransmitter(DeviceObject& device, BootInfo& report) {
    RecordWarning(report, CalFile_LoadTXLCal(device.core.cal_files, device.sig.levels));
    return Device_CheckOpenStep(report, SIG_DownloadCalibrationData(device.core, device.sig.levels));
}

Status BringUp(DeviceObject& device, std::uint32_t index, const DeviceOpenParams& params, BootInfo& report) {
    DeviceCore& core = device.core;
    VEXO_TRY(Device_CheckOpenStep(report, Bus_Open(core.bus, params, index), RC_Failed));
    VEXO_TRY(Device_CheckOpenStep(report, EstablishContact(core, report), RC_BusTransferFailed));
    if (core.traits.receiver.fitted) {
        VEXO_TRY(PrepareReceiver(core, report));
    } else {
        std::ignore = RefreshDeviceState(core);
    }
    if (core.traits.transmitter.has_network_analyser) PrepareNetworkAnalyser(device, report);
    if (core.traits.transmitter.has_level_calibration) VEXO_TRY(PrepareTransmitter(device, report));
    if (core.traits.receiver.tests_iq_at_open) {
        VEXO_TRY(Device_CheckOpenStep(report, Device_CheckIQStreamAtOpen(core, device.iqs)));
    }
    return RC_Ok;
}

}  // namespace

int32_t Device_Open(DeviceObject** slot, uint32_t device_index, const DeviceOpenParams* params,
                    BootInfo* boot_info) {
    return Guarded({slot, params, boot_info}, [&]() -> Status {
        *slot = nullptr;
        boot_info->ErrorCount = boot_info->WarningCount = 0;
        auto device = std::make_unique<DeviceObject>();
        if (const Status status = BringUp(*device, device_index, *params, *boot_info); status != RC_Ok) {
            Bus_Close(device->core.bus);
            return status;
        }
        *slot = device.release();
        // An error that did not end the open still has to catch the host's eye. A missing IQ calibration file
        // is the only one, so the first code recorded is the last.
        return boot_info->ErrorCount > 0 ? boot_info->ErrorCodes[0] : RC_Ok;
    });
}

int32_t Device_Close(DeviceObject** slot) {
    return WithHandle(slot, {}, [&](DeviceObject&) {
        const std::unique_ptr<DeviceObject> device(std::exchange(*slot, nullptr));
        Bus_Close(device->core.bus);
    });
}

int32_t Device_PrintBootInformation(const BootInfo* boot_info) {
    return Guarded({boot_info}, [&] { vexo::Device_PrintBootInformation(*boot_info); });
}
