#include "receive/stream/power_trigger.hpp"

#include "core/calibration/if_correction.hpp"
#include "core/calibration/rf_correction.hpp"
#include "core/device/receiver_control.hpp"
#include "receive/stream/reading.hpp"
#include "receive/stream/trigger.hpp"

namespace vexo {

PowerTrigger WritePowerTrigger(PowerTrigger wanted, float sample_scale, RxHardwareConfig& record) {
    const std::int64_t sample_rate_hz = record.adc_clock_hz / 2;
    const TriggerClock clock(1 / static_cast<double>(sample_rate_hz), record.decimation);
    PowerTrigger applied = wanted;
    record.pre_trigger_count = clock.PreTriggerCount(applied.pre_trigger_s);
    record.post_trigger_count = clock.PostTriggerCount(applied.post_trigger_s, applied.pre_trigger_s);

    const double raw_power = std::pow(10, wanted.level_dbm / 10) / Milliwatts(1, sample_scale);
    record.trigger_threshold = std::max(1U, Truncate<std::uint32_t>(raw_power));
    applied.level_dbm = LevelDbm(record.trigger_threshold, sample_scale);
    return applied;
}

Status ArmPowerTrigger(DeviceCore& core, PowerTrigger& trigger) {
    VEXO_TRY(RefreshDeviceState(core));
    const DeviceState& state = core.state;
    RxHardwareConfig& record = core.rx_config;
    const float rf_correction_db = CompensatedRfCorrectionDb(core.calibration, state, state.Temperature);
    const float if_gain_db = IfGainDb(core.calibration.ifa, state.Temperature, PathWord(state),
                                      record.if_gain_row, record.if_gain_column);
    trigger = WritePowerTrigger(trigger, SampleScale(AmplitudeScale(rf_correction_db), if_gain_db), record);
    return Device_ConfigureAndStart(core);
}

}  // namespace vexo
