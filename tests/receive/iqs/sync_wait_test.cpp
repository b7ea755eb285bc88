#include "tests/harness/packet_edits.hpp"
#include "tests/harness/stream_hosts.hpp"

namespace vexo::test {
namespace {

using SyncWait = OpenDeviceTest;

// The pulse that a wait for an external sync waits for is a clean block of the IQ stream. A packet of another
// mode or of another instrument, or one that is overdriven, is not that block, and the wait goes on to its
// tenth read.
TEST_P(SyncWait, TakesOnlyACleanIqBlockForThePulse) {
    const std::uint64_t own_uid = rig_.Instrument().Id().uid;
    const struct {
        const char* spoilt;
        PacketEdit edit;
    } kCases[] = {
        {"a power detector's packet", FieldEdit(kTypeField, sim::PacketType::kDetector)},
        {"an overdriven block", FieldEdit<std::uint16_t>(kOverRangeField, 1)},
        {"another instrument's block", FieldEdit(kUidField, own_uid ^ 1)},
        {"the block of one that differs above 32 bits", FieldEdit(kUidField, own_uid ^ (1ULL << 40))},
    };
    rig_.Instrument().SetScene({.pulse_period_s = 0.01});
    Iqs iqs(rig_);
    for (const auto& [spoilt, edit] : kCases) {
        SCOPED_TRACE(spoilt);
        for (const std::size_t spoilt_packets : {9, 10}) {
            rig_.Faults().Clear();
            for (std::size_t packet = 0; packet < spoilt_packets; ++packet)
                rig_.Faults().EditPacket(packet, edit);
            EXPECT_EQ(::IQS_MultiDevice_WaitExternalSync(rig_.Handle(), &iqs.profile),
                      spoilt_packets < 10 ? RC_Ok : RC_PacketTimeout)
                << spoilt_packets;
        }
        // The device is still itself: its own blocks read, and tell its identity.
        for (int read = 0; read < 2; ++read) {
            IQStream stream{};
            ASSERT_EQ(::IQS_GetIQStream_PM1(rig_.Handle(), &stream), RC_Ok) << read;
            EXPECT_EQ(stream.DeviceInfo.UID, own_uid);
        }
    }
}

VEXO_TEST_ON_BOTH_LINKS(SyncWait);

}  // namespace
}  // namespace vexo::test
