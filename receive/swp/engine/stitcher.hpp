#pragma once

#include <cstdint>

#include "receive/swp/engine/magnitudes.hpp"

namespace vexo {

// Keeps the lowest reading of each frequency among overlapping acquisitions. A spur moves with the tuning,
// so it is never in all of them. With four sub-bands:
//
//     acquisition 0   . . . A
//     acquisition 1     . . A B
//     acquisition 2       . A B C
//     acquisition 3         A B C D     completes hop A
//     acquisition 4           B C D E   completes hop B
class Stitcher {
public:
    explicit Stitcher(std::uint32_t sub_bands) : sub_bands_(sub_bands) {}

    // The next acquisition does not overlap the last.
    void Restart() { overlaps_ = 0; }

    // True if the first sub-band of Lowest() is now a complete hop. `acquisition` is used up.
    bool SWP_StitchOverlap(Magnitudes& acquisition);

    const Magnitudes& Lowest() const { return lowest_; }

private:
    std::uint32_t sub_bands_;
    std::uint32_t overlaps_ = 0;  // acquisitions that have measured the first sub-band of `lowest_`
    Magnitudes lowest_;
};

}  // namespace vexo
