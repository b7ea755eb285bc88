#include "transmit/sig/profile.hpp"

#include <gtest/gtest.h>

namespace vexo::test {
namespace {

// The simulator has no transmitter of another model, so these limits are held here.
TEST(SigLimits, AModelOfNoFamilyTakesModel33s) {
    const struct {
        std::uint16_t model;
        double top_hz, widest_sample_bits;
    } cases[] = {{33, 6e9, 1024}, {80, 9e9, 32768}, {85, 6e9, 1024}, {31, 6e9, 1024}};
    for (const auto& each : cases) {
        DeviceInfo info{};
        info.Model = each.model;
        const SigLimits limits = SigLimitsOf(TraitsOf(info), 9e6);
        EXPECT_EQ(limits.frequency_hz.max, each.top_hz) << each.model;
        EXPECT_EQ(limits.sample_width_bits.max, each.widest_sample_bits) << each.model;
    }
}

}  // namespace
}  // namespace vexo::test
