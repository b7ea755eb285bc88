#include "core/device/services.hpp"

#include <algorithm>
#include <cmath>

#include "core/bus/ethernet/eth_bus.hpp"
#include "support/numeric.hpp"

namespace vexo {
namespace {

using enum InstructionCode;

Status Set(Bus& bus, InstructionCode code, std::uint32_t value) {
    return FailAs(SendRxInstruction(bus, code, static_cast<std::uint16_t>(value)), RC_DeviceNotReady);
}

// The temperature above which the fan runs, in hundredths of a degree above -40. The sum stays in the host's
// single precision: widened, its 25.3 would be just short of that and lose a hundredth.
std::uint16_t FanThreshold(std::uint32_t state, float celsius) {
    constexpr Range kThresholds{-40.0F, 160.0F};
    if (state != FanState_Automatic) celsius = state == FanState_Off ? kThresholds.max : kThresholds.min;
    return Truncate<std::uint16_t>(kThresholds.Clamp(celsius) * 100 - kThresholds.min * 100);
}

}  // namespace

Status Device_SetSysPowerState(Bus& bus, std::uint32_t state) {
    return Set(bus, Device_UpdateSysPowerState, state == SysPowerState_Off ? kPowerOff : kPowerOn);
}

Status Device_SetFanState(Bus& bus, std::uint32_t state, float temperature_celsius) {
    if (state == FanState_Automatic && std::isnan(temperature_celsius)) return RC_InvalidConfiguration;
    return Set(bus, Device_UpdateFanState, FanThreshold(state, temperature_celsius));
}

Status Device_SetGNSSAntennaState(Bus& bus, std::uint32_t state) {
    return Set(bus, Device_UpdateGNSSAntennaState, state);
}

Status Device_SetDOCXOWorkMode(Bus& bus, std::uint32_t mode) {
    return Set(bus, Device_UpdateDOCXOWorkMode, mode);
}

Status Device_SetIPAddr(Bus& bus, std::int32_t mode, const std::uint32_t* address,
                        const std::uint32_t* mask) {
    EthBus* ethernet = AsEthernet(bus);
    if (ethernet == nullptr) return RC_NotSupported;
    if (mode != 0) return ethernet->SetIPAddr(mode, {address, 4});
    if (mask == nullptr) return RC_Failed;
    return ethernet->SetIPAddr(mode, std::array{*address, *mask});
}

Status Device_RestartNetwork(Bus& bus) {
    EthBus* ethernet = AsEthernet(bus);
    return ethernet != nullptr ? ethernet->RestartNetwork() : RC_NotSupported;
}

Status Device_Reboot(Bus& bus) {
    EthBus* ethernet = AsEthernet(bus);
    return ethernet != nullptr ? ethernet->Reboot() : RC_NotSupported;
}

Status SetFreqResponseCompensation(FreqResponseCompensation& compensation,
                                   std::span<const double> frequencies_hz, std::span<const float> values_db) {
    const std::size_t points = std::min(frequencies_hz.size(), FreqResponseCompensation::kMaxPoints);
    const auto kept_frequencies = frequencies_hz.first(points);
    const auto kept_values = values_db.first(points);
    // One point that is not finite would make every level that it reaches NaN.
    const auto finite = [](double value) { return std::isfinite(value); };
    if (!std::ranges::all_of(kept_frequencies, finite) || !std::ranges::all_of(kept_values, finite)) {
        return RC_InvalidConfiguration;
    }
    compensation = {.frequencies_hz = {kept_frequencies.begin(), kept_frequencies.end()},
                    .values_db = {kept_values.begin(), kept_values.end()}};
    return RC_Ok;
}

}  // namespace vexo
