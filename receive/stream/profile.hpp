// The fields that the profiles of the three streaming modes share: their defaults and their limits.
#pragma once

#include <cstring>

#include "receive/common/front_end.hpp"

namespace vexo {

inline constexpr std::uint64_t kDefaultSampleCount = 4096;
inline constexpr std::uint64_t kMinSampleCount = 32;

// Fields that are not named here, and the padding, become 0.
template <typename Profile>
void SetStreamDefaults(const DeviceCore& core, Profile& profile) {
    const ReceiverTraits& receiver = core.traits.receiver;
    std::memset(&profile, 0, sizeof profile);
    profile.CenterFreq = 1e9;
    profile.Decimation = receiver.default_iq_decimation;
    profile.BusTimeout = kDefaultTimeoutMs;
    profile.TriggerSource = TriggerSource_Bus;
    profile.TriggerLevel = -10;
    profile.TriggerOptionD = 1;
    profile.TriggerWindow = 1;
    profile.RepeatPeriod = 0.2;
    profile.RepeatCount = 4;
    profile.IFGainColumn = receiver.default_if_gain_column;
    profile.RefClockFreq = core.calibration.ref_clock_hz;
    profile.Atten = -1;
    profile.OffsetMode = 1;
    profile.QDCMode = receiver.corrects_iq ? QDCMode_Calibrated : QDCMode_Off;
    profile.QDCTerm1 = 1;
    profile.QDCTerm2 = 1;
}

// From a short profile to a full one, or back.
template <typename From, typename To>
void CopySharedEzFields(const From& from, To& to) {
    to.CenterFreq = from.CenterFreq;
    to.RefLevel = from.RefLevel;
    to.Decimation = from.Decimation;
    to.BusTimeout = from.BusTimeout;
    to.TriggerMode = from.TriggerMode;
    to.TriggerLevel = from.TriggerLevel;
    to.TriggerWindow = from.TriggerWindow;
    to.FirstGainState = from.FirstGainState;
    to.RefClockFreq = from.RefClockFreq;
    to.InputSelect = from.InputSelect;
    to.TriggerSource = from.TriggerSource;
    to.TriggerOptionA = from.TriggerOptionA;
    to.SyncMode = from.SyncMode;
}

// A manual attenuation replaces the reference level, which may then hold anything.
template <typename Profile>
bool HasNaN(const Profile& profile) {
    return (profile.Atten < 0 && AnyNaN(profile.RefLevel)) ||
           AnyNaN(profile.CenterFreq, profile.RefClockFreq, profile.TriggerLevel, profile.PreTriggerTime,
                  profile.TriggerDelay, profile.PostTriggerTime, profile.TriggerWindow, profile.RepeatPeriod,
                  profile.QDCTerm1, profile.QDCTerm2, profile.QDCTerm3);
}

// Holds a u32 selector to a range as the instrument and the Ethernet link read it: unsigned, so that
// 0x80000000 and above lie beyond the last value, not below the first. A TriggerMode of 0xFFFFFFFF is
// continuous, as the link's request has it.
constexpr void ClampUnsignedSelector(std::uint32_t& selector, Range<std::uint32_t> range) {
    selector = range.Clamp(selector);
}

template <typename Profile>
void ClampTrigger(Profile& profile, const ProfileLimits& limits) {
    ClampSelector(profile.TriggerSource, {0, 9});
    ClampUnsignedSelector(profile.TriggerMode, {TriggerMode_Counted, TriggerMode_Continuous});
    ClampSelector(profile.TriggerOptionA, {0, 2});
    ClampSelector(profile.TriggerOptionB, {0, 3});
    ClampSelector(profile.TriggerOptionC, {0, 1});
    ClampSelector(profile.TriggerOptionD, {0, 4});
    ClampSelector(profile.RepeatEnable, {0, 1});
    profile.TriggerLevel = limits.level_dbm.Clamp(profile.TriggerLevel);
    profile.PreTriggerTime = limits.trigger_time_s.Clamp(profile.PreTriggerTime);
    profile.TriggerDelay = limits.trigger_time_s.Clamp(profile.TriggerDelay);
    profile.TriggerWindow = limits.trigger_time_s.Clamp(profile.TriggerWindow);
    profile.RepeatPeriod = limits.trigger_time_s.Clamp(profile.RepeatPeriod);
    profile.PostTriggerTime = limits.post_trigger_time_s.Clamp(profile.PostTriggerTime);
}

template <typename Profile>
void ClampIqCorrection(Profile& profile, const ProfileLimits& limits) {
    constexpr Range kScaleTerm{0.8F, 1.2F};
    constexpr Range kCrossTerm{-0.2F, 0.2F};
    ClampSelector(profile.OffsetMode, limits.offset_mode);
    ClampSelector(profile.OffsetA, {0, INT8_MAX});
    ClampSelector(profile.OffsetB, {0, INT8_MAX});
    ClampSelector(profile.QDCMode, limits.qdc_mode);
    profile.QDCTerm1 = kScaleTerm.Clamp(profile.QDCTerm1);
    profile.QDCTerm2 = kScaleTerm.Clamp(profile.QDCTerm2);
    profile.QDCTerm3 = kCrossTerm.Clamp(profile.QDCTerm3);
}

template <typename Profile>
void ClampStreamFields(Profile& profile, const ProfileLimits& limits) {
    constexpr Range<std::uint32_t> kBusTimeoutMs{1, 10'000};
    profile.CenterFreq = limits.center_freq_hz.Clamp(profile.CenterFreq);
    profile.Decimation = limits.decimation.Clamp(profile.Decimation);
    profile.BusTimeout = kBusTimeoutMs.Clamp(profile.BusTimeout);
    ClampSelector(profile.Spare1, {0, 1});
    ClampFrontEnd(profile, limits);
    ClampTrigger(profile, limits);
    ClampIqCorrection(profile, limits);
}

}  // namespace vexo
