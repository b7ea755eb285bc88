// The search for the widest, and so fastest, hops that give the bandwidth and the points asked for.
//
// Each step of decimation halves a hop's width and doubles its resolution. The search starts at the
// decimation whose hop is just wider than the span, or at the first that reaches the bandwidth, and moves to
// higher ones until the profile's PointsPolicy is met. If none meets it, the last one tried serves.
#pragma once

#include <cstdint>
#include <optional>

#include "core/bus/model_traits.hpp"
#include "receive/swp/engine/hop.hpp"
#include "receive/swp/plan/hop_grid.hpp"

namespace vexo {

struct HopPlan {
    std::uint32_t decimation = 1;
    std::uint64_t frame_samples = 0;
    std::uint32_t fft_size = 0;  // 0 in a fine-step plan
    // The bins of an acquisition that become trace points: of an FFT, those in the usable band, cut to a
    // multiple of the divider's granule; of a fine step, its steps. Each of the SubBands() hops that one
    // acquisition is divided into has an equal share.
    std::uint32_t hop_bins = 0;
    PointSplit split{};
    double hop_span_hz = 0;
    HopGrid grid{};

    std::optional<FineStep> fine_step;
    std::uint64_t fine_step_points = 0;  // in the requested range
};

// Takes a profile from ResolveModes. Gives nothing if the instrument cannot measure it at all.
std::optional<HopPlan> SearchHops(const ReceiverTraits& receiver, std::int64_t half_adc_rate_hz,
                                  const SWP_Profile& profile);

}  // namespace vexo
