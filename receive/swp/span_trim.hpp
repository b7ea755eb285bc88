#pragma once

#include <cstdint>

#include "receive/swp/engine/hop_engine.hpp"

namespace vexo {

// The requested range, among the points of the instrument's hops. It begins in the first of them.
struct TrimWindow {
    std::uint32_t first_point;
    std::uint32_t points;
};

// Recuts the instrument's hops so that the first begins with the requested range and the last ends with it:
//
//     hops     |. . . a a a a|a a a b b b b|b b b c c . .|
//     slices         |a a a a a a a|b b b b b b b|c c|
class SpanTrimmer {
public:
    SpanTrimmer(const HopSetup& setup, TrimWindow window);

    // Like SWP_AcquireHop, except that a status fault fails the call, and comes again with the next slice,
    // which begins in the same hop. The last slice may be short.
    [[nodiscard]] Status ReadSlice(DeviceCore& core, HopEngine& engine, Hop& slice);

private:
    bool HasSlice(std::uint32_t index) const { return std::uint64_t{index} * hop_points_ < window_.points; }

    // From the tail that is kept and, where a slice reaches into it, the head of the hop after.
    void Cut(const Hop& next);
    void KeepTail(const Hop& hop);
    Hop Deliver(std::uint32_t index) const;

    TrimWindow window_;
    std::uint32_t hop_points_;
    std::uint32_t last_hop_;

    Hop latest_;  // the hop whose tail is kept
    bool tail_usable_ = false;
    bool final_slice_due_ = false;
    HopTrace tail_;
    HopTrace slice_;
};

}  // namespace vexo
