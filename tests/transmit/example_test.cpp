#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

#include "tests/harness/rig.hpp"

// The `main` of examples/network_analyser.c.
extern "C" int NetworkAnalyserExample();

namespace vexo::test {
namespace {

using AnalyserExampleTest = LinkTest;

TEST_P(AnalyserExampleTest, CalibratesAndMeasures) {
    Rig rig(GetParam(), kAnalyserModel);
    rig.Instrument().ConnectInTurn({{}, sim::kKit[0], sim::kKit[1], sim::kKit[2], {.reflection = {0, 0.5}}});
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(NetworkAnalyserExample(), EXIT_SUCCESS);
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::EndsWith("  2000 MHz   -6.02 dB    90.0 deg\n"));
}

VEXO_TEST_ON_USB(AnalyserExampleTest);

}  // namespace
}  // namespace vexo::test
