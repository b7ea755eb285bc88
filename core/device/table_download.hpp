// The calibration tables that the instrument holds a copy of.
#pragma once

#include <tuple>

#include "core/calibration/if_download.hpp"
#include "core/device/device_core.hpp"
#include "support/clock.hpp"

namespace vexo {

[[nodiscard]] Status SendFreqStrategy(DeviceCore& core);

// Both strategies. Any failure is RC_StrategyDownloadFailed.
[[nodiscard]] Status SendStrategies(DeviceCore& core, const Wait& wait = Sleep);

// Sends the IF flatness tables for the temperature in `core.state`, up to the first that is refused, and
// notes them as sent either way: the temperature and the tables chosen for it.
[[nodiscard]] Status Device_DownloadIFCalibration(DeviceCore& core);

// For the modes whose FFT the instrument flattens, with `Settings` as their view of `core.rx_config`. Sends
// the tables again if the temperature has moved far, and tells the record how much to shift them by.
// A refused table is no reason to stop measuring: the instrument flattens with the tables it holds. Nor are
// the tables offered at each configuration after: they go again once the temperature has moved ten degrees
// from this one.
template <typename Settings>
void FollowIfTemperature(DeviceCore& core) {
    const Temperature temperature = core.state.Temperature;
    if (core.calibration.if_download.IsStaleAt(temperature)) std::ignore = Device_DownloadIFCalibration(core);

    RxHardwareConfig& record = core.rx_config;
    auto settings = record.Load<Settings>();
    settings.temperature_slope =
        static_cast<std::int16_t>(IfTemperatureShift(core.calibration, temperature, record.if_gain_row));
    record.Store(settings);
}

}  // namespace vexo
