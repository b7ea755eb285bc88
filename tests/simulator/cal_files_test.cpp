/*
 * Opens a rig for each of four mixes of model, MCU version, hardware and calibration-file form,
 * and expects a good status and no warnings at boot.
 */
#include <gtest/gtest.h>

#include "tests/harness/rig.hpp"

namespace vexo::test {
namespace {

using sim::IfBoard;

TEST(SimulatedCalFiles, EveryFormOpensWithoutAWarning) {
    const std::pair<std::uint16_t, RigOptions> cases[] = {
        {10, {.hardware = {.if_board = IfBoard::kOriginal}}},
        {23, {.mcu_version = 0x3705, .hardware = {.if_board = IfBoard::kExtended}}},
        {56, {.hardware = {.if_board = IfBoard::kExtended}, .cal_files = {.crlf = true}}},
        {93, {.hardware = {.band_gap = true}, .cal_files = {.ref_clock_hz = {}}}},
    };
    for (const auto& [model, options] : cases) {
        // Names the model in a failure, since the cases share the same two checks.
        SCOPED_TRACE(model);
        Rig rig(Link::kEthernet, model, options);
        EXPECT_EQ(rig.Open(), RC_Ok);
        EXPECT_EQ(rig.Boot().WarningCount, 0);
    }
}

}  // namespace
}  // namespace vexo::test
