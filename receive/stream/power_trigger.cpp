#include "receive/stream/power_trigger.hpp"

#include "core/calibration/if_correction.hpp"
#include "core/calibration/rf_correction.hpp"
#include "receive/stream/reading.hpp"
#include "receive/stream/trigger.hpp"

namespace vexo {

float ReportedSampleScale(const DeviceCore& core) {
    const DeviceState& state = core.state;
    const float rf_correction_db = CompensatedRfCorrectionDb(core.calibration, state, state.Temperature);
    const float if_gain_db = IfGainDb(core.calibration.ifa, state.Temperature, PathWord(state),
                                      core.rx_config.if_gain_row, core.rx_config.if_gain_column);
    return SampleScale(AmplitudeScale(rf_correction_db), if_gain_db);
}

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

}  // namespace vexo
