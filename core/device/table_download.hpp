// The calibration tables that the instrument holds a copy of.
#pragma once

#include "core/calibration/if_download.hpp"
#include "core/device/device_core.hpp"
#include "support/clock.hpp"

namespace vexo {

[[nodiscard]] Status SendFreqStrategy(DeviceCore& core);

// Both strategies. Any failure is RC_StrategyDownloadFailed.
[[nodiscard]] Status SendStrategies(DeviceCore& core, const Wait& wait = Sleep);

// Sends the IF flatness tables for the temperature in `core.state`, and notes them once all have arrived.
[[nodiscard]] Status Device_DownloadIFCalibration(DeviceCore& core);

// For the modes whose FFT the instrument flattens, with `Settings` as their view of `core.rx_config`. Sends
// the tables again if the temperature has moved far, and tells the record how much to shift them by.
template <typename Settings>
[[nodiscard]] Status FollowIfTemperature(DeviceCore& core) {
    const Temperature temperature = core.state.Temperature;
    if (core.calibration.if_download.IsStaleAt(temperature)) VEXO_TRY(Device_DownloadIFCalibration(core));

    RxHardwareConfig& record = core.rx_config;
    auto settings = record.Load<Settings>();
    settings.temperature_slope =
        static_cast<std::int16_t>(IfTemperatureShift(core.calibration, temperature, record.if_gain_row));
    record.Store(settings);
    return RC_Ok;
}

}  // namespace vexo
