#include "dsp/ddc/decim_bank.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <random>

#include "dsp/angles.hpp"
#include "dsp/ddc/filter_tables.hpp"

namespace vexo::test {
namespace {

using Signal = std::vector<std::complex<double>>;

double GainDb(std::span<const float> taps, double frequency) {
    const auto step = std::polar(1.0, kTwoPi * frequency);
    std::complex<double> sum;
    for (const double tap : taps) sum = sum * step + tap;
    return 20 * std::log10(std::abs(sum));
}

// The gain that lies furthest from `reference_db` in a band.
double FurthestGainDb(std::span<const float> taps, double from, double to, double reference_db) {
    constexpr int kSteps = 4000;
    double furthest = reference_db;
    for (int i = 0; i <= kSteps; ++i) {
        const double gain = GainDb(taps, from + (to - from) * i / kSteps);
        if (std::abs(gain - reference_db) > std::abs(furthest - reference_db)) furthest = gain;
    }
    return furthest;
}

double PeakGainDb(std::span<const float> taps, double from) {
    return FurthestGainDb(taps, from, 0.5, -1000);
}

TEST(FilterTables, LowPassesMeetTheirBandEdges) {
    const struct {
        std::span<const float> taps;
        std::size_t count;
        double pass_edge, stop_edge;
    } tables[] = {{kFir2, 96, 0.2, 0.25},
                  {kFir4, 176, 0.1, 0.125},
                  {kFir4Pre, 96, 0.1, 0.15},
                  {kFir8, 176, 0.05, 0.076},
                  {kFir16, 336, 0.025, 0.0375}};
    for (const auto& [taps, count, pass_edge, stop_edge] : tables) {
        SCOPED_TRACE(stop_edge);
        EXPECT_EQ(taps.size(), count);
        EXPECT_NEAR(GainDb(taps, 0), 0, 20 * std::log10(1.005));
        EXPECT_NEAR(FurthestGainDb(taps, 0, pass_edge, 0), 0, 0.05);
        EXPECT_LT(PeakGainDb(taps, stop_edge), -100);
    }
}

// How far the CIC's response falls below its gain at DC, in dB, at `frequency` of its output rate. Each of
// its running sums of `factor` samples passes sin(pi f) / (factor sin(pi f / factor)).
double CicDroopDb(double frequency, std::size_t factor) {
    const auto sums = static_cast<double>(factor);
    const double one_sum = std::sin(kPi * frequency) / (sums * std::sin(kPi * frequency / sums));
    return -20.0 * CicDecimator::kOrder * std::log10(one_sum);
}

TEST(FilterTables, CompensatorUndoesTheDroop) {
    EXPECT_EQ(kFir2Comp.size(), 176U);
    EXPECT_NEAR(GainDb(kFir2Comp, 0), 0, 1e-5);
    // Behind the CIC at each of its factors, the two together are to be as flat as the bank's other pass
    // bands, which may ripple by 0.5 dB.
    constexpr double kPassBandRippleDb = 0.5;
    constexpr int kSteps = 40;
    for (std::size_t factor = 4; factor <= 2048; factor *= 2) {
        for (int step = 1; step <= kSteps; ++step) {
            const double frequency = 0.2 * step / kSteps;
            EXPECT_NEAR(GainDb(kFir2Comp, frequency), CicDroopDb(frequency, factor), kPassBandRippleDb)
                << "CIC factor " << factor << " at " << frequency;
        }
    }
    EXPECT_LT(PeakGainDb(kFir2Comp, 0.22), -49);
    EXPECT_LT(PeakGainDb(kFir2Comp, 0.25), -55);
}

Signal PlainFir(const Signal& in, std::span<const float> taps, std::size_t factor) {
    Signal out;
    for (std::size_t last = factor - 1; last < in.size(); last += factor) {
        std::complex<double> sum;
        for (std::size_t i = 0; i < taps.size() && i <= last; ++i) sum += in[last - i] * double{taps[i]};
        out.push_back(sum);
    }
    return out;
}

Signal PlainCic(Signal signal, std::size_t factor) {
    for (std::size_t stage = 0; stage < CicDecimator::kOrder; ++stage) {
        const Signal in = signal;
        std::complex<double> sum;
        for (std::size_t i = 0; i < in.size(); ++i) {
            sum += in[i] - (i >= factor ? in[i - factor] : 0);
            signal[i] = sum / static_cast<double>(factor);
        }
    }
    Signal out;
    for (std::size_t i = 0; i + factor <= signal.size(); i += factor) out.push_back(signal[i]);
    return out;
}

Signal PlainBank(const Signal& in, std::size_t factor) {
    switch (factor) {
        case 2: return PlainFir(in, kFir2, 2);
        case 4: return PlainFir(in, kFir4, 4);
        case 8: return PlainFir(PlainFir(in, kFir4Pre, 4), kFir2, 2);
        case 16: return PlainFir(PlainFir(in, kFir8, 8), kFir2, 2);
        case 32: return PlainFir(PlainFir(in, kFir16, 16), kFir2, 2);
        case 64: return PlainFir(PlainFir(in, kFir16, 16), kFir4, 4);
        default: return PlainFir(PlainCic(PlainFir(in, kFir16, 16), factor / 32), kFir2Comp, 2);
    }
}

// Between half and all of `scale`, positive in I and negative in Q, so that sums grow as far as they can.
std::vector<Sample> Noise(std::size_t count, float scale) {
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> draw(scale / 2, scale);
    std::vector<Sample> samples(count);
    for (Sample& sample : samples) sample = {draw(generator), -draw(generator)};
    return samples;
}

void ExpectClose(std::span<const Sample> actual, const Signal& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ASSERT_LE(std::abs(std::complex<double>(actual[i]) - expected[i]), tolerance) << "sample " << i;
    }
}

TEST(DecimBank, AgreesWithPlainFilters) {
    for (const std::uint32_t factor : {2, 4, 8, 16, 32, 64, 128, 1024}) {
        SCOPED_TRACE(factor);
        const auto in = Noise(100 * factor + 4099, 32767);
        DecimBank bank(factor);
        ExpectClose(bank.Run(SampleBlock::Of(in), IQDataFormat_Int16),
                    PlainBank({in.begin(), in.end()}, factor), 0.03);
    }
}

TEST(CicDecimator, FullScaleFitsAtEveryFactor) {
    const std::pair<std::uint32_t, float> formats[] = {
        {IQDataFormat_Int8, 0x1p7F}, {IQDataFormat_Int16, 0x1p15F}, {IQDataFormat_Int32, 0x1p31F}};
    for (const auto& [format, full_scale] : formats) {
        for (std::size_t factor = 4; factor <= 2048; factor *= 2) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", factor " << factor);
            // The mixer can turn the corner of the format's square on to an axis.
            auto samples = Noise(10 * factor + 3, full_scale * std::numbers::sqrt2_v<float>);
            const Signal expected = PlainCic({samples.begin(), samples.end()}, factor);
            ExpectClose(CicDecimator(factor).Run(samples, format), expected, 0.01 + 2e-7 * full_scale);
        }
    }
}

}  // namespace
}  // namespace vexo::test
