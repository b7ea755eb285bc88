/*
 * Feeds ToneMeter a computed tone of known amplitude and holds its complex reading to amplitude
 * times window gain times sample count, with no allocation during the measurement.
 */
#include "transmit/vna/tone_meter.hpp"

#include <gtest/gtest.h>

#include "dsp/angles.hpp"
#include "support/numeric.hpp"
#include "tests/harness/allocations.hpp"

namespace vexo {
namespace {

// Only in its own bin does a tone keep the phase of its first sample.
TEST(ToneMeter, ReadsItsOneBinWithoutAllocating) {
    constexpr double kAmplitude = 20000;
    constexpr double kFlatTopGain = 0.21557895;
    // The transform size is the least power of two that holds the samples: 3770 go into 4096, 500
    // into 512 and 75 into 128.
    const struct {
        std::size_t samples;
        double fft_size, bin;
    } cases[] = {{3770, 4096, 4037}, {500, 512, 504}, {75, 128, 126}};
    for (const auto& each : cases) {
        std::vector<std::uint8_t> channel(4 * each.samples);
        const WireWriter field(channel);
        for (std::size_t index = 0; index < each.samples; ++index) {
            const auto sample =
                std::polar(kAmplitude, kTwoPi * each.bin * static_cast<double>(index) / each.fft_size);
            field(4 * index,
                  std::array{Nearest<std::int16_t>(sample.real()), Nearest<std::int16_t>(sample.imag())});
        }
        ToneMeter meter(each.samples);
        std::complex<double> read;
        const std::function<void()> measure = [&] { read = meter.Measure(channel); };
        EXPECT_EQ(test::CountAllocations(measure), 0U);
        // The quotient less 1 is complex, so a wrong phase fails here as well as a wrong gain.
        EXPECT_LT(std::abs(read / (kAmplitude * kFlatTopGain * static_cast<double>(each.samples)) - 1.0),
                  1e-4);
    }
}

}  // namespace
}  // namespace vexo
