#pragma once

#include <concepts>
#include <type_traits>

namespace vexo {

// The instrument keeps the upper half of a spectrum first. This takes a position from that order to rising
// frequency, or back. A `half` of 0 leaves it as it is.
template <std::unsigned_integral Index>
constexpr Index SwappedPosition(Index position, std::type_identity_t<Index> half) {
    return position < half ? position + half : position - half;
}

}  // namespace vexo
