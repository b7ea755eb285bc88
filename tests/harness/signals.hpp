// Blocks of samples with known contents, and a handle to process them with.
#pragma once

#include <gmock/gmock.h>

#include <cmath>
#include <complex>
#include <limits>
#include <type_traits>
#include <vector>

#include "dsp/angles.hpp"
#include "vexo/dsp.h"

namespace vexo::test {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// `count` IQ pairs of a tone at `frequency` times the sample rate.
template <typename Value>
std::vector<Value> IqTone(double frequency, double amplitude, std::size_t count) {
    std::vector<Value> values;
    for (std::size_t k = 0; k < count; ++k) {
        // At frequency 0.25 and amplitude 100 the pairs run (100, 0), (0, 100), (-100, 0), (0,
        // -100), give or take rounding. A negative frequency turns the other way.
        const auto sample = std::polar(amplitude, kTwoPi * frequency * static_cast<double>(k));
        for (const double part : {sample.real(), sample.imag()}) {
            // A bare cast to an integer would cut towards zero and make 99 of 99.9999.
            values.push_back(static_cast<Value>(std::is_integral_v<Value> ? std::round(part) : part));
        }
    }
    return values;
}

// The stream borrows the vector's buffer, so the vector must outlive it and must not grow
// meanwhile.
template <typename Value>
IQStream StreamOf(std::vector<Value>& values, double sample_rate_hz = 1) {
    IQStream stream{.IQSampleData = values.data(), .SampleScale = 1};
    // A type other than the three integers named here is labelled as float.
    stream.Profile.DataFormat = std::is_same_v<Value, std::int16_t>   ? IQDataFormat_Int16
                                : std::is_same_v<Value, std::int32_t> ? IQDataFormat_Int32
                                : std::is_same_v<Value, std::int8_t>  ? IQDataFormat_Int8
                                                                      : IQDataFormat_Float;
    stream.StreamInfo.SampleRate = sample_rate_hz;
    stream.StreamInfo.SamplesPerPacket = static_cast<std::uint32_t>(values.size() / 2);
    return stream;
}

// Pointwise also demands equal lengths, and a NaN matches nothing here, not even another NaN.
inline auto AllNear(const std::vector<float>& expected, float tolerance) {
    return testing::Pointwise(testing::FloatNear(tolerance), expected);
}

class DspHandleTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::DSP_Open(&dsp_), RC_Ok); }
    void TearDown() override { EXPECT_EQ(::DSP_Close(&dsp_), RC_Ok); }

    DspState* dsp_ = nullptr;
};

}  // namespace vexo::test
