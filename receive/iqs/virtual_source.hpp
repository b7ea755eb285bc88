#pragma once

#include <cstdint>
#include <vector>

#include "support/wire.hpp"
#include "vexo/common.h"

namespace vexo {

// The samples of the virtual bus: a tone whose strength follows the reference level, in a little noise.
class VirtualIqSource {
public:
    static constexpr std::uint64_t kMaxSamples = 1 << 24;

    // A block of `SampleCount` samples, as int32 if the profile says so and else as int16. It lives until
    // the next one is made.
    MutableBytes IQS_GenerateVirtualIQ(const IQS_Profile& profile);

private:
    std::vector<float> noise_;
    std::vector<std::uint8_t> block_;
};

}  // namespace vexo
