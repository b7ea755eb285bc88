/*
 * Folds an acquisition's frames into one set of magnitudes as they arrive. SWP_ApplyTraceDetect
 * either keeps the strongest frame whole, or passes frames, averaged in groups if the rule asks
 * for it, to Detect, which merges them into the output. The counters carry over from call to call,
 * so Restart must come before each acquisition. SWP_AccumulatePoint does similar work in one call
 * and without state, for filter outputs that are all present.
 */
#include "receive/swp/engine/frame_combiner.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <utility>

namespace vexo {
namespace {

using Values = std::span<const float>;

void Merge(Values frame, std::span<float> held, auto combine) {
    // The held size sets the range, so a frame must have at least as many bins.
    for (std::size_t bin = 0; bin < held.size(); ++bin) held[bin] = combine(held[bin], frame[bin]);
}

void SWP_CombineLast(Values frame, std::vector<float>& held) {
    held.assign(frame.begin(), frame.end());
}

void SWP_CombineMaxHold(Values frame, std::span<float> held) {
    // If either value is NaN the comparison fails and the newer value is taken, so a held NaN
    // gives way to the next frame.
    Merge(frame, held, [](float old, float value) { return old > value ? old : value; });
}

void SWP_CombineMinHold(Values frame, std::span<float> held) {
    Merge(frame, held, [](float old, float value) { return value > old ? old : value; });
}

void SWP_CombineMinMaxHold(Values frame, Magnitudes& held) {
    SWP_CombineMaxHold(frame, held.values);
    SWP_CombineMinHold(frame, held.minima);
}

// The last of them turns the sums into the average of `groups` frames.
void SWP_CombineAverage(Values frame, std::span<float> sums, bool last, std::uint32_t groups) {
    Merge(frame, sums, std::plus());
    if (!last) return;
    // Runs once per acquisition, as a second division would shrink the result.
    for (float& sum : sums) sum = static_cast<float>(sum / static_cast<double>(groups));
}

void Start(FrameDetectorCode detector, Values frame, Magnitudes& out) {
    SWP_CombineLast(frame, out.values);
    // The pair detector starts both arrays from the same frame. The others empty the minima, so
    // that none are left from an earlier acquisition.
    SWP_CombineLast(detector == FrameDetectorCode::kMaxMinPair ? frame : Values(), out.minima);
}

// `sum` is of the squares of `whole_frames`. The last frame comes on top, and counts only in part.
float GroupRms(double sum, std::size_t whole_frames, double last, double weight) {
    // With whole frames of 3 and a last one of 4 at weight 0.5, this is the root of (9 + 8) / 1.5,
    // about 3.37. With no whole frames the weight cancels out and the last magnitude remains,
    // provided the weight is not zero.
    return static_cast<float>(
        std::sqrt((sum + weight * last * last) / (static_cast<double>(whole_frames) + weight)));
}

float Magnitude(std::complex<float> sample, double scale) {
    const double in_phase = scale * sample.real();
    const double quadrature = scale * sample.imag();
    return static_cast<float>(std::sqrt(in_phase * in_phase + quadrature * quadrature));
}

}  // namespace

void FrameCombiner::SWP_ApplyTraceDetect(const FrameCombining& rule, std::uint32_t number,
                                         std::span<float> frame, Magnitudes& out) {
    if (rule.averaging_mode == AveragingMode::kStrongestFrame) {
        // With a count of one each frame replaces the one before.
        if (rule.average_count == 1 || IsStrongestSoFar(frame)) Start(rule.frame_detector, frame, out);
    } else if (rule.averaging_mode == AveragingMode::kPower && rule.average_count > 1) {
        // The division gives the group's number: with four frames to a group, frame 7 closes group
        // 1.
        if (AveragePower(rule, number, frame)) Detect(rule, number / rule.average_count, frame, out);
    } else {
        Detect(rule, number, frame, out);
    }
}

bool FrameCombiner::IsStrongestSoFar(std::span<const float> frame) {
    const double sum = std::accumulate(frame.begin(), frame.end(), 0.0);
    // The first frame is taken whatever its sum, and a tie keeps the earlier one. In this mode the
    // counter runs over the whole acquisition, since only Restart clears it.
    if (grouped_frames_++ != 0 && !(sum > strongest_sum_)) return false;
    strongest_sum_ = sum;
    return true;
}

bool FrameCombiner::AveragePower(const FrameCombining& rule, std::uint32_t number, std::span<float> frame) {
    // Comes before the test of the number, so that a closing frame that arrives alone still finds
    // sums of the right size, all zero.
    if (grouped_frames_ == 0) power_sums_.assign(frame.size(), 0);
    // The frame's number closes the group, not a count of arrivals. With groups of four, if frame
    // 5 is lost, frame 7 still closes group 1, with two whole frames behind it.
    if ((number + 1) % rule.average_count != 0) {
        for (std::size_t bin = 0; bin < frame.size(); ++bin) power_sums_[bin] += std::pow(frame[bin], 2);
        ++grouped_frames_;
        return false;
    }
    // Gives the number of frames that really came and readies the counter for the next group.
    const std::uint32_t whole_frames = std::exchange(grouped_frames_, 0);
    for (std::size_t bin = 0; bin < frame.size(); ++bin) {
        frame[bin] = GroupRms(power_sums_[bin], whole_frames, frame[bin], rule.average_weight);
    }
    return true;
}

void FrameCombiner::Detect(const FrameCombining& rule, std::uint32_t group, std::span<const float> frame,
                           Magnitudes& out) {
    // The count goes up here for every group, so that it already includes the present one when the
    // average divides by it.
    if (groups_++ == 0 || rule.frame_count == 1) return Start(rule.frame_detector, frame, out);
    switch (rule.frame_detector) {
        case FrameDetectorCode::kMaximum: return SWP_CombineMaxHold(frame, out.values);
        case FrameDetectorCode::kMinimum: return SWP_CombineMinHold(frame, out.values);
        case FrameDetectorCode::kMaxMinPair: return SWP_CombineMinMaxHold(frame, out);
        case FrameDetectorCode::kAverage:
            // Groups past the planned count are ignored, since the sums have already been divided.
            if (group >= rule.frame_count) return;
            // If group 2 of four is lost, group 3 ends the average and the sums are divided by 3,
            // not 4.
            return SWP_CombineAverage(frame, out.values, group + 1 == rule.frame_count, groups_);
        case FrameDetectorCode::kLast:
            if (group >= rule.frame_count) return;
            [[fallthrough]];
        default: return SWP_CombineLast(frame, out.values);
    }
}

float SWP_AccumulatePoint(const FrameCombining& rule, std::span<const std::complex<float>> outputs,
                          double scale) {
    const auto group_rms = [&](std::size_t group) -> double {
        // The average count must be at least one, and the outputs must hold the average count
        // times the frame count.
        const std::span members = outputs.subspan(group * rule.average_count, rule.average_count);
        double sum = 0;
        // All but the last count in full; the last gets the rule's weight, as in AveragePower.
        for (const auto output : members.first(members.size() - 1)) {
            sum += std::pow(Magnitude(output, scale), 2);
        }
        return GroupRms(sum, members.size() - 1, Magnitude(members.back(), scale), rule.average_weight);
    };

    double result = group_rms(0);
    for (std::size_t group = 1; group < rule.frame_count; ++group) {
        switch (rule.frame_detector) {
            case FrameDetectorCode::kLast: result = group_rms(group); break;
            case FrameDetectorCode::kAverage: result += group_rms(group); break;
            case FrameDetectorCode::kMinimum: result = std::min(result, group_rms(group)); break;
            // Only one value can be returned, so the pair detector yields its maximum here.
            default: result = std::max(result, group_rms(group));
        }
    }
    // No group can be absent here, so the planned count is the divisor.
    if (rule.frame_detector == FrameDetectorCode::kAverage) result /= rule.frame_count;
    return static_cast<float>(result);
}

}  // namespace vexo
