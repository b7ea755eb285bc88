// A stream reader does not look at the packets' sample counter, so a packet that the instrument drops leaves
// no code behind. Only the time stamp, which is that counter in seconds, shows the gap.

#include <type_traits>

#include "tests/harness/stream_hosts.hpp"

namespace vexo::test {
namespace {

// On Ethernet the simulator drops a packet as an instrument does, by sending the next. On USB it stalls the
// transfer instead, which is a time-out of its own.
TEST(StreamGaps, ShowOnlyInTheTimeStamp) {
    ForEachMode(Link::kEthernet, [](Rig& rig, auto& mode) {
        mode.profile.TriggerMode = TriggerMode_Continuous;
        ASSERT_EQ(mode.Configure(), RC_Ok);
        rig.Faults().AtPacket(2, sim::Fault::kLose);

        // Packets 0, 1, 3, 4 and 5.
        std::vector<double> steps_s;
        double before_s = 0;
        for (int read = 0; read < 5; ++read) {
            ASSERT_EQ(mode.Read(), RC_Ok) << read;
            if (read > 0) steps_s.push_back(mode.aux.TimeStamp - before_s);
            before_s = mode.aux.TimeStamp;
        }
        double packet_s = steps_s.front();
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(mode)>, Iqs>) {
            packet_s = mode.info.SamplesPerPacket / mode.info.SampleRate;
        }
        ASSERT_GT(packet_s, 0);
        const auto near = [&](double times) {
            return testing::DoubleNear(times * packet_s, 1e-3 * packet_s);
        };
        EXPECT_THAT(steps_s, testing::ElementsAre(near(1), near(2), near(1), near(1)));
    });
}

}  // namespace
}  // namespace vexo::test
