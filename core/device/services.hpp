// Settings that belong to no mode.
#pragma once

#include <span>

#include "core/bus/bus.hpp"
#include "core/calibration/receiver_calibration.hpp"

namespace vexo {

// Any failure of these four is RC_DeviceNotReady.
[[nodiscard]] Status Device_SetSysPowerState(Bus& bus, std::uint32_t state);
[[nodiscard]] Status Device_SetFanState(Bus& bus, std::uint32_t state, float temperature_celsius);
[[nodiscard]] Status Device_SetGNSSAntennaState(Bus& bus, std::uint32_t state);
[[nodiscard]] Status Device_SetDOCXOWorkMode(Bus& bus, std::uint32_t mode);

// RC_NotSupported on links other than Ethernet. `address` is one word in mode 0 and four in any other.
[[nodiscard]] Status Device_SetIPAddr(Bus& bus, std::int32_t mode, const std::uint32_t* address,
                                      const std::uint32_t* mask);
[[nodiscard]] Status Device_RestartNetwork(Bus& bus);
[[nodiscard]] Status Device_Reboot(Bus& bus);

// Keeps as many of the points as the calibration has room for. With none it is off. RC_InvalidConfiguration,
// with the compensation kept as it was, if one of those points is not finite.
[[nodiscard]] Status SetFreqResponseCompensation(FreqResponseCompensation& compensation,
                                                 std::span<const double> frequencies_hz,
                                                 std::span<const float> values_db);

}  // namespace vexo
