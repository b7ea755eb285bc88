/*
 * Puts a scan plan into force on the receiver, and folds the codes of its acquisitions into one
 * result. Each entry point makes its own plan and passes it to StartScan, which sets up the bus
 * and the record, starts the device and only then stores the plan. The readers look for that
 * stored plan before they take any acquisition.
 */
#include "receive/factory/scan_control.hpp"

#include <utility>

#include "core/device/receiver_control.hpp"

namespace vexo {
namespace {

constexpr std::uint32_t kRfScanTimeoutMs = 500;

// `refusal` is the code for parameters that give no plan.
Status StartScan(DeviceCore& core, CalScanState& scan, std::optional<ScanPlan> plan, Status refusal,
                 std::uint32_t& points) {
    // Refused parameters leave the bus, the record and an earlier scan's plan untouched. Any
    // failure after the reset leaves no plan, so Runs() is false.
    if (!plan) return refusal;
    scan.plan.reset();
    Bus_ResetPacketRequests(core.bus);
    core.bus.format.packet_size = kScanPacketSize;
    VEXO_TRY(FailAs(Bus_SetTransferSize(core.bus, kScanTransferKb), RC_BusTransferFailed));

    points = plan->points;
    core.rx_config = plan->record;
    core.bus.format.bytes_per_read = plan->record.bytes_per_read;
    core.amplitude = AmplitudeTracking(kBypassAllCorrections);
    VEXO_TRY(Device_ConfigureAndStart(core));
    scan.plan = std::move(plan);
    return RC_Ok;
}

}  // namespace

Status CAL_Configuration_IFResponse(DeviceCore& core, CalScanState& scan, const CAL_ScanParams& params,
                                    std::uint32_t& points) {
    // Only an IF mode outside its set gives no plan.
    return StartScan(core, scan, PlanIfScan(params, core.calibration.freq_strategy), RC_NotSupported, points);
}

Status CAL_Configuration_RFResponse(DeviceCore& core, CalScanState& scan, const CAL_ScanParams& params,
                                    std::uint32_t& points) {
    VEXO_TRY(StartScan(core, scan, PlanRfScan(params, core.calibration.freq_strategy, core.traits.receiver),
                       RC_InvalidConfiguration, points));
    return Bus_SetRxTimeout(core.bus, kRfScanTimeoutMs);
}

Status CAL_Configuration_IQCaliBration(DeviceCore& core, CalScanState& scan, const CAL_ScanParams& params,
                                       std::uint32_t& points) {
    return StartScan(core, scan, PlanIqScan(params, core.calibration.freq_strategy), RC_InvalidConfiguration,
                     points);
}

Status ScanSummary::Note(Status acquisition) {
    switch (acquisition) {
        case RC_StatusBit0Clear:
        case RC_StatusBit1Clear:
        case RC_StatusBit2Clear:
        case RC_StatusBit3Clear: faulted_ = true; break;
        case RC_OverRange: over_range_ = true; break;
        // These end nothing and set no flag, so one of them is reported only when it comes with
        // the last acquisition.
        case RC_StatusBit5Set:
        case RC_StatusBit6Set:
        case RC_StatusBit7Set:
        case RC_StatusBit15Set:
        case RC_Ok: break;
        default: return acquisition;
    }
    last_ = acquisition;
    return RC_Ok;
}

Status ScanSummary::Result() const {
    // A fault outranks an over-range, and both outlast later good codes: RC_OverRange,
    // RC_StatusBit3Clear, RC_Ok gives RC_StatusBit1Clear, whichever of the four bits was clear.
    if (faulted_) return RC_StatusBit1Clear;
    return over_range_ ? RC_OverRange : last_;
}

}  // namespace vexo
