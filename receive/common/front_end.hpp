// The settings that the profiles of all four receive modes have, under the same names: gain, input, clock.
#pragma once

#include <cstdint>

#include "core/bus/state_words.hpp"
#include "core/calibration/gain_selection.hpp"
#include "core/device/device_core.hpp"

namespace vexo {

// The gain that is asked for leaves this much room above the reference level.
inline constexpr int kRefLevelOffset = 3;

// A manual attenuation stands for a reference level this far below it.
inline constexpr int kAttenAboveRefLevel = 10;

// The synchronisation mode that only some instruments are fitted for.
inline constexpr std::int32_t kExtendedSyncMode = 2;

template <typename Profile>
void ClampFrontEnd(Profile& profile, const ProfileLimits& limits) {
    if (profile.Atten >= 0) {
        profile.RefLevel = profile.Atten - kAttenAboveRefLevel;
    } else {
        profile.Atten = -1;
    }
    profile.RefLevel = limits.level_dbm.Clamp(profile.RefLevel);
    profile.IFGainRow = limits.if_gain_row.Clamp(profile.IFGainRow);
    profile.IFGainColumn = limits.if_gain_column.Clamp(profile.IFGainColumn);
    profile.RefClockFreq = kRefClockLimitsHz.Clamp(profile.RefClockFreq);
    ClampSelector(profile.InputSelect, limits.input_select);
    ClampSelector(profile.GainPolicy, {GainPolicy_First, GainPolicy_Last});
    ClampSelector(profile.FirstGainState, limits.first_gain_state);
    ClampSelector(profile.SyncMode, {0, 3});
    ClampSelector(profile.RefClockSelect, {0, 1});
    ClampSelector(profile.AuxMode, {0, 3});
    profile.Reserved1 = 0;
    profile.Reserved2 = 0;
}

// Writes the fields that go into the record as a clamped profile has them.
template <typename Profile>
void WriteFrontEnd(const Profile& profile, RxHardwareConfig& record) {
    record.input_select = static_cast<std::uint8_t>(profile.InputSelect);
    record.factory_byte16 = 0;
    record.factory_byte26 = 0xFF;
    record.if_gain_row = profile.IFGainRow;
    record.if_gain_column = profile.IFGainColumn;
    record.first_gain_state = profile.FirstGainState != 0;
    record.aux_mode = static_cast<std::uint8_t>(profile.AuxMode);
    record.ref_clock_millihertz = Truncate<std::uint64_t>(profile.RefClockFreq * 1000);
    record.sync_mode = static_cast<std::uint8_t>(profile.SyncMode);
    record.ref_clock_select = profile.RefClockSelect;
}

// Chooses the gain for the reference level over a range of tunings, writes it into the record, and gives the
// profile the level that it stands for. RC_NotSupported, with nothing written, if no gain state will do.
template <typename Profile>
[[nodiscard]] Status SelectGain(const ReceiverCalibration& calibration, Range<double> tuning_hz,
                                Profile& profile, RxHardwareConfig& record, std::uint32_t& gain_code) {
    const RxGainRequest request{
        .start_hz = tuning_hz.min,
        .stop_hz = tuning_hz.max,
        .level_db = -(std::floor(profile.RefLevel) + kRefLevelOffset),
        .if_gain_row = profile.IFGainRow,
        .if_gain_column = profile.IFGainColumn,
        .policy = profile.GainPolicy,
        .first_state = profile.FirstGainState,
    };
    RxGainResult gain;
    VEXO_TRY(Device_SelectRxGainState(calibration, request, gain));

    record.gain_state = gain.state;
    record.level_db = Truncate<std::int8_t>(gain.level_db);
    gain_code = gain.GainCode();
    profile.RefLevel = -(record.level_db + kRefLevelOffset);
    if (profile.Atten >= 0) profile.Atten = Truncate<std::int8_t>(profile.RefLevel + kAttenAboveRefLevel);
    return RC_Ok;
}

// After a start, modes 0 and 1 give way to the state that the instrument found. Later instructions carry it.
template <typename Profile>
void AdoptReportedSyncMode(DeviceCore& core, Profile& profile) {
    if (profile.SyncMode > 1) return;
    core.rx_config.sync_mode = StatusWord(core.state).Synchronised();
    profile.SyncMode = core.rx_config.sync_mode;
}

// Asks the instrument for its options. One that does not answer has none.
inline DeviceInfo QueryFittedOptions(Bus& bus) {
    DeviceInfo info{};
    return Bus_QueryDeviceInfo(bus, info) == RC_Ok ? info : DeviceInfo{};
}

// The top three of the record's correction flags, for the modes whose FFT the instrument flattens.
inline std::uint8_t IfTableFlags(const IfaCalData& ifa) {
    constexpr std::uint8_t kTables = 0x20;
    constexpr std::uint8_t kCurrentFormat = 0x40;
    constexpr std::uint8_t kExtendedTables = 0x80;
    if (ifa.old_firmware) return kTables;
    return ifa.extended ? kTables | kCurrentFormat | kExtendedTables : kTables | kCurrentFormat;
}

}  // namespace vexo
