// The sweep detectors, which reduce a hop's FFT bins to its trace points.
#pragma once

#include <cstdint>
#include <span>

#include "receive/swp/engine/magnitudes.hpp"
#include "support/status.hpp"

namespace vexo {

// One entry of each array for every entry of the trace. Where there are minima, a point takes two.
struct Detected {
    std::span<float> values;
    std::span<std::uint32_t> bins;  // where each value comes from
};

// Takes the first `bins` magnitudes, in cells of `cell_width`. RC_PacketMismatch unless those fill `out`.
[[nodiscard]] Status SWP_ApplySweepDetector(std::uint32_t detector, const Magnitudes& in, std::uint32_t bins,
                                            std::uint32_t cell_width, Detected out);

}  // namespace vexo
