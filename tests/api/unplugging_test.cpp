// The cable is pulled under a running host. A hang shows as the test's time-out.
#include <thread>

#include "tests/api/every_mode.hpp"
#include "tests/harness/stream_hosts.hpp"

namespace vexo::test {
namespace {

using UnpluggingTest = LinkTest;

TEST_P(UnpluggingTest, EndsAReadThatWaitsForATrigger) {
    OpenRig rig(GetParam());
    Iqs iqs(rig);
    iqs.profile.TriggerSource = TriggerSource_Bus;
    iqs.profile.BusTimeout = 3'600'000;
    ASSERT_EQ(iqs.Configure(), RC_Ok);

    // Clears away the transfers of the configuration, so that the hand waits for one made after
    // it.
    rig.Log().Clear();
    std::jthread hand([&] {
        while (rig.Log().Transfers().empty()) std::this_thread::yield();
        rig.Unplug();
    });
    EXPECT_THAT(iqs.Read(), testing::Not(testing::AnyOf(RC_Ok, RC_PacketTimeout)));
    // The unplugging must be over before the rig is closed.
    hand.join();
    EXPECT_EQ(rig.Close(), RC_Ok);
}

TEST_P(UnpluggingTest, FailsEveryModeAndTheDeviceStillCloses) {
    Rig rig(GetParam(), kModelWithEveryMode);
    const std::vector<HostStep> steps = UseEveryMode(rig, GetParam());
    // Leaves out the open step, as each mode gets a freshly opened device here.
    for (const HostStep& step : std::span(steps).subspan(1)) {
        ASSERT_EQ(rig.Open(), RC_Ok) << step.name;
        // Transfers are counted from 0 from here on, so the cable goes at the step's third.
        rig.Faults().AtTransfer(2, sim::Fault::kDisconnect);
        EXPECT_NE(step.run(), RC_Ok) << step.name;
        EXPECT_EQ(rig.Close(), RC_Ok) << step.name;
    }
}

VEXO_TEST_ON_BOTH_LINKS(UnpluggingTest);

}  // namespace
}  // namespace vexo::test
