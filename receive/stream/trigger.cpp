#include "receive/stream/trigger.hpp"

#include <array>

namespace vexo {

std::uint8_t TriggerCode(std::int32_t source) {
    constexpr std::array<std::uint8_t, 10> kCodes{2, 0, 5, 4, 1, 7, 6, 10, 8, 9};
    return kCodes.at(source);
}

std::uint32_t TriggerClock::Ticks(double& time_s) const {
    const auto count = static_cast<std::uint32_t>(Nearest<std::int64_t>(time_s / tick_s_));
    time_s = count * tick_s_;
    return count;
}

std::uint32_t TriggerClock::PreTriggerCount(double& time_s) const {
    const auto count = Truncate<std::uint16_t>(std::ceil(time_s / tick_s_));
    time_s = count * tick_s_;
    return count;
}

std::uint16_t TriggerClock::PostTriggerCount(double& time_s, double pre_trigger_s) const {
    constexpr std::uint16_t kMaxCount = 8000;
    // The decimation filters delay the samples too, which makes up for some or all of the latency.
    constexpr double kLatencyTicks = 29;
    const double latency_s = std::max(0.0, kLatencyTicks - (2 * decimation_ + 2)) * tick_s_;

    const double samples = (pre_trigger_s + time_s + latency_s) / (decimation_ * tick_s_);
    const std::uint16_t count = std::min(Truncate<std::uint16_t>(samples), kMaxCount);
    time_s = std::max(0.0, count * tick_s_ * decimation_ - pre_trigger_s - latency_s);
    return count;
}

double TriggerClock::ShortestRepeatPeriod(std::uint64_t samples) const {
    constexpr double kUndecimatedPauseS = 1.6e-6;
    return decimation_ * tick_s_ * static_cast<double>(samples) + decimation_ * kUndecimatedPauseS;
}

}  // namespace vexo
