#include "core/device/table_download.hpp"

namespace vexo {

using namespace std::chrono_literals;
using enum InstructionCode;

Status SendFreqStrategy(DeviceCore& core) {
    return SendRxInstruction_MultiPackets(core.bus, Device_UpdateRxFreqStrategy,
                                          Encode(core.calibration.freq_strategy));
}

Status SendStrategies(DeviceCore& core, const Wait& wait) {
    if (SendFreqStrategy(core) != RC_Ok) return RC_StrategyDownloadFailed;
    wait(10ms);
    return FailAs(SendRxInstruction_MultiPackets(core.bus, Device_UpdateRxGainStrategy,
                                                 Encode(core.calibration.gain_strategy)),
                  RC_StrategyDownloadFailed);
}

Status Device_DownloadIFCalibration(DeviceCore& core) {
    const IfDownload download = PlanIfDownload(core.calibration.ifa, core.state.Temperature);
    core.calibration.if_download = download.state;
    for (const IfTableTransfer& transfer : download.transfers) {
        VEXO_TRY(SendRxInstruction_MultiPackets96(core.bus, transfer.instruction, transfer.payload));
    }
    return RC_Ok;
}

}  // namespace vexo
