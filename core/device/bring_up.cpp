#include "core/device/bring_up.hpp"

#include "core/calibration/if_file.hpp"
#include "core/calibration/iq_imbalance.hpp"
#include "core/calibration/rf_file.hpp"
#include "core/device/boot_report.hpp"
#include "core/device/services.hpp"

namespace vexo {
namespace {

constexpr std::uint32_t kPowerOnTimeoutMs = 6000;

// Not every firmware has the register. The extension then stays 0.
void Device_ReadUIDExtension(DeviceCore& core) {
    RegisterQueryReply reply;
    if (Bus_Query(core.bus, Reg_UIDExtension, reply) != RC_Ok) return;
    core.last_packet.uid_extension = DecodeUidExtension(reply);
}

// A loader's result is a warning unless it is `missing`.
Status WarnUnless(Status missing, Status loaded, BootInfo& report) {
    if (loaded == missing) return missing;
    RecordWarning(report, loaded);
    return RC_Ok;
}

}  // namespace

Status PowerOn(DeviceCore& core, BootInfo& report) {
    VEXO_TRY(Bus_SetRxTimeout(core.bus, kPowerOnTimeoutMs));
    VEXO_TRY(Device_SetSysPowerState(core.bus, SysPowerState_On));
    VEXO_TRY(Bus_QueryDeviceInfo(core.bus, core.info));
    VEXO_TRY(Bus_SetRxTimeout(core.bus, kDefaultTimeoutMs));

    BusInfo bus_info;
    const Status status = Bus_QueryBusInfo(core.bus, bus_info);
    report.BusSpeed = bus_info.speed;
    report.BusVersion = bus_info.version;
    report.APIVersion = kApiVersion;
    return status;
}

Status ResetReceiver(DeviceCore& core) {
    if (core.bus.IsVirtual()) return RC_Ok;
    return FailAs(SendRxInstruction(core.bus, InstructionCode::Device_ResetRxConfiguration),
                  RC_BusTransferFailed);
}

Status Identify(DeviceCore& core, BootInfo& report) {
    VEXO_TRY(Bus_QueryDeviceInfo(core.bus, core.info));
    report.DeviceInfo = core.last_packet.device = core.info;
    Device_ReadUIDExtension(core);
    core.traits = TraitsOf(core.info);
    core.cal_files = {
        .directory = CalFile_DefaultDirectory(), .model = core.info.Model, .uid = core.info.UID};
    return RC_Ok;
}

Status LoadReceiverCalibration(DeviceCore& core, BootInfo& report) {
    const IfCalOptions options = IfCalOptionsOf(core.traits);
    VEXO_TRY(WarnUnless(RC_RFCalFileMissing, CalFile_LoadRFACal(core.cal_files, core.calibration), report));
    VEXO_TRY(WarnUnless(RC_IFCalFileMissing, CalFile_LoadIFACal(core.cal_files, options, core.calibration),
                        report));
    core.limits = Device_InitProfileLimits(core.traits, core.calibration);
    return RC_Ok;
}

void LoadIqCalibration(DeviceCore& core, BootInfo& report) {
    const Status loaded =
        CalFile_LoadIQCal(core.cal_files, core.traits.receiver.needs_iq_calibration, core.calibration);
    RecordError(report, WarnUnless(RC_IQCalFileMissing, loaded, report));
}

}  // namespace vexo
