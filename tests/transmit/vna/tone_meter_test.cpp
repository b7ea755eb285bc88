/*
 * Feeds a meter 16-bit IQ tones of known amplitude, then checks the complex reading and that
 * taking it allocates nothing.
 */
#include "transmit/vna/tone_meter.hpp"

#include <gtest/gtest.h>

#include "tests/harness/allocations.hpp"
#include "tests/harness/signals.hpp"

namespace vexo::test {
namespace {

// Only in its own bin does a tone keep the phase of its first sample.
TEST(ToneMeter, ReadsItsOneBinWithoutAllocating) {
    constexpr double kAmplitude = 20000;
    constexpr double kFlatTopGain = 0.21557895;
    // Each size is the next power of two above its sample count; bin 4037 of 4096 aliases to -59.
    const struct {
        std::size_t samples;
        double fft_size, bin;
    } cases[] = {{3770, 4096, 4037}, {500, 512, 504}, {75, 128, 126}};
    for (const auto& each : cases) {
        const auto values = IqTone<std::int16_t>(each.bin / each.fft_size, kAmplitude, each.samples);
        const Bytes channel(reinterpret_cast<const std::uint8_t*>(values.data()), 4 * each.samples);
        // Built outside the counted call, so only Measure must not allocate.
        ToneMeter meter(each.samples);
        std::complex<double> read;
        const std::function<void()> measure = [&] { read = meter.Measure(channel); };
        EXPECT_EQ(CountAllocations(measure), 0U);
        // The ratio is complex, so a phase error counts as much as a gain error.
        EXPECT_LT(std::abs(read / (kAmplitude * kFlatTopGain * static_cast<double>(each.samples)) - 1.0),
                  1e-4);
    }
}

}  // namespace
}  // namespace vexo::test
