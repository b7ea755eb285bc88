/*
 * Feeds synthetic IQ blocks with a known gain error, phase error and offset to the estimator, and
 * checks the correction terms and the spectrum figures that come back. Block makes the samples.
 * One test gives them to QdcEstimator directly, while the others go through the exported
 * CAL_QDC_GetOptParam by way of OptParamOf.
 */
#include "receive/factory/qdc_estimator.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/angles.hpp"
#include "support/numeric.hpp"

namespace vexo::test {
namespace {

using testing::FieldsAre;

constexpr std::size_t kSamples = 4096;
// Leaves room for the largest offset used with it: 20000 + 12000 = 32000 still fits in 16 bits.
constexpr double kAmplitude = 20000;

struct Block {
    double bin = -300;  // from the centre
    double q_gain = 1;
    double i_lag_rad = 0;
    double offset = 0;

    std::vector<std::int16_t> Pairs() const {
        std::vector<std::int16_t> pairs;
        for (std::size_t k = 0; k < kSamples; ++k) {
            // The bin counts turns per block, so a fraction such as 123.4 puts the tone between
            // two bins of the transform.
            const double angle = kTwoPi * bin * static_cast<double>(k) / kSamples + 0.4;
            pairs.push_back(Nearest<std::int16_t>(offset + kAmplitude * std::cos(angle - i_lag_rad)));
            pairs.push_back(Nearest<std::int16_t>(offset + kAmplitude * q_gain * std::sin(angle)));
        }
        return pairs;
    }
};

// Taken by value, because the stream wants a pointer to samples that are not const. The rate over
// the block length gives 1 kHz per bin.
CAL_QDCOptParam OptParamOf(std::vector<std::int16_t> pairs) {
    const IQStream stream{.IQSampleData = pairs.data(),
                          .SampleScale = 5e-6F,
                          .Profile = {.CenterFreq = 1e9, .RefLevel = -5},
                          .StreamInfo = {.SampleRate = 4.096e6, .SamplesPerPacket = kSamples}};
    // The 77 is there to show that the call leaves Reserved as it found it.
    CAL_QDCOptParam result{.Reserved = 77};
    EXPECT_EQ(::CAL_QDC_GetOptParam(&stream, &result), RC_Ok);
    return result;
}

TEST(QdcEstimator, CutsItsTermsOffTowardsZero) {
    // Terms are cut after four decimals: 1.01019 becomes 1.0101, where rounding would give 1.0102.
    // With a gain of 1.1 and a lag of 0.1, cos(0.1) / 1.1 = 0.90455 and sin(0.1) / 1.1 = 0.09076
    // become 0.9045 and 0.0907. A Q of zero or a tone at the centre expects the neutral terms 1
    // and 0.
    const struct {
        Block block;
        float second;
        float third;
    } cases[] = {
        {{.q_gain = 1 / 1.01019}, 1.0101F, 0},
        {{.bin = 300, .q_gain = 1 / 1.01019}, 1.0101F, 0},
        {{.q_gain = 1 / 1.00005, .i_lag_rad = -0.00019}, 1, -0.0001F},
        {{.bin = -123.4, .q_gain = 1.1, .i_lag_rad = 0.1, .offset = 9000}, 0.9045F, 0.0907F},
        {{.bin = 123.4, .q_gain = 1.1, .i_lag_rad = 0.1}, 0.9045F, -0.0907F},
        {{.q_gain = 0}, 1, 0},
        {{.bin = 0}, 1, 0},
    };
    // One estimator serves all the cases, so anything that a block left behind would show in the
    // next.
    QdcEstimator estimator(kSamples, FftBackend::Best());
    for (const auto& [block, second, third] : cases) {
        EXPECT_THAT(estimator.CAL_QDC_Estimate(block.Pairs(), QdcEstimator::DcOffset::kRemoved).terms,
                    FieldsAre(1, second, third));
    }
}

TEST(QdcEstimator, ReportsTheCorrectedSpectrumAboveTheCentre) {
    // 0.1 V into 50 ohms.
    constexpr float kToneDbm = -6.99F;
    // Bin 300 lies 300 kHz above 1 GHz, and 1 / 0.9 is cut to 1.1111. The amplitude of 20000 times
    // the scale of 5e-6 is 0.1 V.
    EXPECT_THAT(OptParamOf(Block{.bin = 300, .q_gain = 0.9}.Pairs()),
                FieldsAre(1e9, 1.0003e9, 77, -5, testing::FloatNear(kToneDbm, 0.01F), 1, 1.1111F, 0,
                          testing::Gt(80)));

    // Uncorrected, the image of this tone would be 23 dB down.
    const CAL_QDCOptParam below = OptParamOf(Block{.q_gain = 0.9, .i_lag_rad = 0.1}.Pairs());
    // This tone is at bin -300, yet the frequency reported is its mirror above the centre. What is
    // measured there is the image, so the rejection turns negative.
    EXPECT_EQ(below.ToneFreq, 1.0003e9);
    EXPECT_LT(below.ImageRejection, -80);

    // The tone is below the centre here, which leaves the offset at the centre itself as the
    // strongest line.
    EXPECT_EQ(OptParamOf(Block{.offset = 12000}.Pairs()).ToneFreq, 1e9);
}

// Silence reads at the floor of the least magnitude that a float holds, through the flat-top window's
// correction, as a quiet sweep does; tone and image are then alike.
TEST(QdcEstimator, ReadsSilenceAtTheFloorAndRefusesAnEmptyStream) {
    // The correction is about 45.9 dB, which puts the floor near -804.5 dBm.
    const double correction_db = 20 * std::log10(kSamples * 0.21557895) - 10 * std::log10(20.0);
    const double floor_dbm = 20 * std::log10(double{std::numeric_limits<float>::min()}) - correction_db;
    CAL_QDCOptParam result = OptParamOf(std::vector<std::int16_t>(2 * kSamples));
    EXPECT_THAT(result, FieldsAre(1e9, 1e9, 77, -5, testing::FloatNear(static_cast<float>(floor_dbm), 1e-3F),
                                  1, 1, 0, 0));

    // One stream has a length but no data, the other has a pointer but a length of 0. The address
    // of result merely serves as a pointer that is not null.
    const IQStream no_data{.StreamInfo = {.SamplesPerPacket = kSamples}};
    const IQStream no_samples{.IQSampleData = &result};
    EXPECT_EQ(::CAL_QDC_GetOptParam(&no_data, &result), RC_Failed);
    EXPECT_EQ(::CAL_QDC_GetOptParam(&no_samples, &result), RC_Failed);
}

}  // namespace
}  // namespace vexo::test
