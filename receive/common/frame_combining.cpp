#include "receive/common/frame_combining.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "support/numeric.hpp"
#include "vexo/common.h"

namespace vexo {
namespace {

// The detectors that the instrument carries out in its averaging stage, over one group.
FrameCombining OneGroup(AveragingMode mode, std::uint16_t frames) {
    return {.averaging_mode = mode,
            .frame_detector = FrameDetectorCode::kAveragingOnly,
            .average_count = frames,
            .frame_count = 1,
            .average_weight = 0.501953125F};
}

FrameDetectorCode CodeOf(std::uint32_t detector) {
    switch (detector) {
        case FrameDetector_Last: return FrameDetectorCode::kLast;
        case FrameDetector_Average: return FrameDetectorCode::kAverage;
        case FrameDetector_Minimum: return FrameDetectorCode::kMinimum;
        case FrameDetector_EveryFrame: return FrameDetectorCode::kEveryFrame;
        case FrameDetector_MaxMinPair: return FrameDetectorCode::kMaxMinPair;
        default: return FrameDetectorCode::kMaximum;
    }
}

}  // namespace

double VideoBandwidth(std::uint32_t mode, double rbw_hz, double entered_vbw_hz, double floor_hz) {
    switch (mode) {
        case VBWMode_Manual: return std::max(rbw_hz * 0.001, entered_vbw_hz);
        case VBWMode_Tenth: return std::max(floor_hz, rbw_hz * 0.1);
        case VBWMode_Hundredth: return std::max(floor_hz, rbw_hz * 0.01);
        case VBWMode_Tenfold: return std::min(10e6, rbw_hz * 10);
        default: return rbw_hz;
    }
}

FrameCombining VideoAveraging(double rbw_hz, double vbw_hz) {
    if (rbw_hz * 10 <= vbw_hz) {
        return {.averaging_mode = AveragingMode::kNone, .average_count = 1, .average_weight = 1};
    }
    // So many frames smooth noise as much as an analogue video filter would.
    constexpr double kKnee = 1.275;
    const double frames = std::pow(1 + std::pow(0.536 * rbw_hz / vbw_hz, kKnee), 1 / kKnee);
    const auto count = Truncate<std::uint16_t>(std::ceil(frames));
    return {.averaging_mode = AveragingMode::kPower,
            .average_count = count,
            .average_weight = static_cast<float>(frames - (count - 1))};
}

float EffectiveAverageCount(const FrameCombining& averaging) {
    return static_cast<float>(averaging.average_count - 1) + averaging.average_weight;
}

std::optional<std::uint16_t> FixedFrameCount(std::uint32_t mode) {
    constexpr std::array<std::uint16_t, 6> kCounts{1, 2, 4, 10, 20, 50};
    if (mode >= kCounts.size()) return std::nullopt;
    return kCounts[mode];
}

FrameCombining WithFrameDetector(FrameCombining averaging, std::uint32_t detector,
                                 std::uint16_t frame_count) {
    if (detector == FrameDetector_StrongestFrame) {
        return OneGroup(AveragingMode::kStrongestFrame, frame_count);
    }
    if (detector == FrameDetector_PowerAverage) {
        const double frames = std::trunc(double{EffectiveAverageCount(averaging)}) * frame_count;
        return OneGroup(AveragingMode::kPower, Truncate<std::uint16_t>(frames));
    }
    averaging.frame_detector = CodeOf(detector);
    averaging.frame_count = frame_count;
    return averaging;
}

}  // namespace vexo
