/*
 * Proves at opening that the instrument can send an IQ block, and restarts it when it can't. Each
 * attempt turns the check mode on, configures, triggers and waits for one block. A failed attempt
 * leads to a power cycle, a wait for boot, a receiver reset and a new download of the strategies.
 */
#include <tuple>

#include "core/device/bring_up.hpp"
#include "core/device/receiver_control.hpp"
#include "core/device/table_download.hpp"
#include "receive/iqs/procedures.hpp"

namespace vexo {
namespace {

using namespace std::chrono_literals;
using enum InstructionCode;

constexpr int kAttempts = 10;
// At 100 ms a poll, boot gets about 5 s.
constexpr int kStatePolls = 50;
constexpr std::uint32_t kBlockTimeoutMs = 500;

// Parameters of Device_UpdateIQCheckMode.
constexpr std::uint16_t kCheckModeOn = 7;
constexpr std::uint16_t kCheckModeOff = 0;

// Only the outcome counts: a step that fails shows as a block that does not come.
bool DeliversSamples(DeviceCore& core, IqsState& state, const IQS_Profile& profile) {
    std::ignore = SendRxInstruction(core.bus, Device_UpdateIQCheckMode, kCheckModeOn);
    std::ignore = ConfigureIqStream(core, state, profile);
    std::ignore = SendRxCommand(core, Device_RxBusTriggerStart);
    return ReceivesIqBlock(core, state);
}

Status CyclePower(Bus& bus, const Wait& wait) {
    // Switching off may fail without harm to the procedure, but if switching on fails, nothing
    // after it can work.
    std::ignore = SendRxInstruction(bus, Device_UpdateSysPowerState, kPowerOff);
    wait(1s);
    VEXO_TRY(FailAs(SendRxInstruction(bus, Device_UpdateSysPowerState, kPowerOn), RC_DeviceNotReady));
    wait(100ms);
    return RC_Ok;
}

// An instrument that never shows a sign of life is tried all the same.
Status AwaitBoot(DeviceCore& core, const Wait& wait) {
    for (int poll = 0; poll < kStatePolls; ++poll) {
        VEXO_TRY(RefreshDeviceState(core));
        // A status word of zero counts as not yet booted. Only a failed refresh ends the wait with
        // an error.
        if (core.state.StatusWord != 0) break;
        wait(100ms);
    }
    return RC_Ok;
}

Status Restart(DeviceCore& core, const Wait& wait) {
    VEXO_TRY(CyclePower(core.bus, wait));
    VEXO_TRY(AwaitBoot(core, wait));
    std::ignore = ResetReceiver(core);
    return SendStrategies(core, wait);
}

}  // namespace

Status Device_CheckIQStreamAtOpen(DeviceCore& core, IqsState& state, const Wait& wait) {
    IQS_Profile profile;
    IQS_ProfileDeInit(core, profile);
    profile.OffsetMode = 0;
    profile.BusTimeout = kBlockTimeoutMs;

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (DeliversSamples(core, state, profile)) {
            // Success needs the check mode off again, because the instrument would otherwise stay
            // in it after opening.
            return FailAs(SendRxInstruction(core.bus, Device_UpdateIQCheckMode, kCheckModeOff),
                          RC_DeviceNotReady);
        }
        // An error here ends the whole check at once, with attempts still left.
        VEXO_TRY(Restart(core, wait));
    }
    return RC_OpenIQCheckFailed;
}

}  // namespace vexo
