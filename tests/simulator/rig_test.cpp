/*
 * Checks the test rig itself: that two rigs coexist, each with its own instrument, that
 * calibration files vanish with their rig, and that a breach of protocol fails the test that
 * commits it.
 */
#include "tests/harness/rig.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include "simulator/protocol.hpp"

namespace vexo::test {
namespace {

using RigTest = LinkTest;

TEST_P(RigTest, TwoRigsOpenTheirOwnInstrumentsAndLeaveNoFiles) {
    std::filesystem::path file;
    {
        Rig first(GetParam());
        Rig second(GetParam(), 23, {.tcp = {.ipv6 = true}});
        // Opened in the reverse of the order in which they were made.
        ASSERT_EQ(second.Open(), RC_Ok);
        ASSERT_EQ(first.Open(), RC_Ok);
        EXPECT_NE(first.Instrument().Id().uid, second.Instrument().Id().uid);
        for (Rig* rig : {&first, &second}) {
            EXPECT_EQ(rig->Boot().DeviceInfo.UID, rig->Instrument().Id().uid);
            EXPECT_EQ(rig->Boot().WarningCount, 0);
        }
        file = first.CalFile("rfacal");
        EXPECT_TRUE(exists(file));
    }
    EXPECT_FALSE(exists(file));
}

VEXO_TEST_ON_BOTH_LINKS(RigTest);

TEST(Rig, FailsATestThatBreaksTheProtocol) {
    const sim::Command start{sim::Command::Kind::kInstruction, sim::kStartRx};
    // The rig is a temporary, so its destruction also falls within the statement being watched.
    EXPECT_NONFATAL_FAILURE(Rig(Link::kEthernet).Instrument().Execute(start), "not configured");
}

}  // namespace
}  // namespace vexo::test
