#include "dsp/host_timings.hpp"

#include <gmock/gmock.h>

#include <numeric>

namespace vexo::test {
namespace {

using testing::Each;
using testing::Gt;

TEST(HostTimings, TablesExtendBeyondWhatWasMeasured) {
    HostTimings timings;
    std::iota(timings.fft_s.begin(), timings.fft_s.end(), 1);
    std::iota(timings.decimation_s.begin(), timings.decimation_s.end(), 1);

    for (const auto& [size, seconds] :
         {std::pair{16, 1}, {32, 1}, {64, 2}, {131072, 13}, {262144, 13 * 4}, {4194304, 13 * 1024}}) {
        EXPECT_EQ(timings.FftSeconds(size), seconds) << size;
    }
    for (const auto& [factor, seconds] : {std::pair{0, 1}, {1, 1}, {3, 2}, {4096, 13}, {65536, 13 * 16}}) {
        EXPECT_EQ(timings.DecimationSeconds(factor), seconds) << factor;
    }
}

TEST(HostTimings, BenchmarksFillEveryEntry) {
    HostTimings timings;
    DSP_BenchmarkFFT(timings);
    DSP_BenchmarkDDC(timings);
    EXPECT_THAT(timings.fft_s, Each(Gt(0)));
    EXPECT_THAT(timings.decimation_s, Each(Gt(0)));
    EXPECT_GT(timings.mixer_s, 0);
    EXPECT_GT(timings.filter_s, 0);
}

}  // namespace
}  // namespace vexo::test
