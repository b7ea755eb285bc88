// The trigger of a streaming mode: its source, its options and its times.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/bus/rx_hardware_config.hpp"
#include "support/numeric.hpp"
#include "vexo/common.h"

namespace vexo {

// The source whose window has to hold the delay and every repetition.
inline constexpr std::int32_t kWindowedTriggerSource = 4;

// The sources that only some instruments are fitted for.
constexpr bool IsExtendedTriggerSource(std::int32_t source) {
    return source == 7 || source == 9;
}

// The instrument's number for a source of 0 to 9.
std::uint8_t TriggerCode(std::int32_t source);

// The clock that the instrument counts trigger times with. Each function gives the count for a time, and
// replaces the time with what that count stands for.
class TriggerClock {
public:
    TriggerClock(double tick_s, std::uint32_t decimation) : tick_s_(tick_s), decimation_(decimation) {}

    // To the nearest tick, in a counter that wraps.
    std::uint32_t Ticks(double& time_s) const;

    // Rounded up to whole ticks.
    std::uint32_t PreTriggerCount(double& time_s) const;

    // In decimated samples. The count includes the pre-trigger time and the trigger's own latency.
    std::uint16_t PostTriggerCount(double& time_s, double pre_trigger_s = 0) const;

    // The time that an acquisition takes, with the pause that the instrument needs after it.
    double ShortestRepeatPeriod(std::uint64_t samples) const;

private:
    double tick_s_;
    double decimation_;
};

// Options that the instrument does not know become 0.
template <typename Profile>
void WriteTriggerSelectors(Profile& profile, RxHardwareConfig& record) {
    if (profile.TriggerOptionA != 1) profile.TriggerOptionA = 0;
    if (profile.TriggerOptionB != 3) profile.TriggerOptionB = 0;
    record.trigger_code = TriggerCode(profile.TriggerSource);
    record.continuous = profile.TriggerMode == TriggerMode_Continuous;
    record.trigger_option_a = static_cast<std::uint8_t>(profile.TriggerOptionA);
    record.trigger_option_b = static_cast<std::uint8_t>(profile.TriggerOptionB);
    record.trigger_option_c = static_cast<std::uint8_t>(profile.TriggerOptionC);
    record.trigger_option_d = static_cast<std::uint8_t>(profile.TriggerOptionD);
}

// The instrument's counter has 16 bits, so a count of 65535 asks for 0 acquisitions, and the reverse.
template <typename Profile>
std::uint16_t AcquisitionsPerTrigger(Profile& profile) {
    if (profile.TriggerMode == TriggerMode_Continuous) profile.RepeatCount = 0;
    if (profile.RepeatEnable == 0) return 1;

    auto count = static_cast<std::uint16_t>(profile.RepeatCount + 1);
    if (profile.TriggerSource == kWindowedTriggerSource) {
        const double fitting = (profile.TriggerWindow - profile.TriggerDelay) / profile.RepeatPeriod;
        count = std::min(count, Truncate<std::uint16_t>(fitting));
        profile.RepeatCount = static_cast<std::uint16_t>(count - 1);
    }
    return count;
}

// The record must already have its decimation and its samples per acquisition.
template <typename Profile>
void WriteTriggerTiming(double tick_s, Profile& profile, RxHardwareConfig& record) {
    const TriggerClock clock(tick_s, record.decimation);
    record.post_trigger_count = clock.PostTriggerCount(profile.PostTriggerTime);
    record.trigger_delay_ticks = clock.Ticks(profile.TriggerDelay);

    if (profile.TriggerMode == TriggerMode_Continuous) profile.RepeatEnable = 0;
    const bool repeats = profile.RepeatEnable != 0;
    if (repeats) {
        profile.RepeatPeriod =
            std::max(profile.RepeatPeriod, clock.ShortestRepeatPeriod(record.acquisition_samples));
    }
    record.repeat_period_ticks = clock.Ticks(profile.RepeatPeriod);

    if (profile.TriggerSource == kWindowedTriggerSource) {
        const double needed_s = profile.TriggerDelay + (repeats ? profile.RepeatPeriod : 0);
        profile.TriggerWindow = std::max(profile.TriggerWindow, needed_s);
    }
    record.trigger_window_ticks = clock.Ticks(profile.TriggerWindow);
    record.repeat_count = AcquisitionsPerTrigger(profile);
}

}  // namespace vexo
