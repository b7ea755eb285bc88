#include "core/bus/packet.hpp"

#include <gmock/gmock.h>

#include "core/bus/state_words.hpp"
#include "simulator/packet.hpp"

namespace vexo::test {
namespace {

TEST(Packet, EventsAreUnbiasedAndCappedAtTwentyFive) {
    sim::Packet sent{.type = sim::PacketType::kRealTime, .event_list = {.time_stamp = 77}};
    sent.event_list.events.assign(40, {.value = 14 + 5, .time = 9});
    sent.event_list.events[0] = {.value = 14};
    sent.event_list.events[24] = {.value = 0x80000000 | (14 + 2), .time = 1234};
    sim::Bytes bytes = EncodePacket(sent, {}, {});

    Packet packet;
    ASSERT_EQ(DecodePacket(bytes, packet), RC_Ok);
    const TriggerInfo& trigger = packet.info.trigger;
    EXPECT_EQ(trigger.TimeStamp, 77U);
    EXPECT_EQ(trigger.EventCount, 40);
    EXPECT_EQ(std::tuple(trigger.EventValues[0], trigger.EventFlags[0]), std::tuple(0U, 255));
    EXPECT_EQ(std::tuple(trigger.EventValues[24], trigger.EventFlags[24], trigger.EventTimes[24]),
              std::tuple(2U * 4 + 3, 1, 1234U));

    sent.type = sim::PacketType::kIq;
    bytes = EncodePacket(sent, {}, {});
    ASSERT_EQ(DecodePacket(bytes, packet), RC_Ok);
    EXPECT_EQ(packet.info.trigger.EventValues[24], 2U);
}

TEST(Packet, SyncWordsAndLengthsMustFitWhatCame) {
    const sim::Bytes good = sim::EncodePacket({.payload = sim::Bytes(32)}, {}, {});
    const struct {
        std::size_t offset;
        std::uint32_t value;
    } damages[] = {{0, 0}, {56 + 32, 0}, {0x24, 601}, {0x24, 567}, {0x24, 0xFFFFFFFF}, {0x28, 33}};

    Packet packet;
    for (const auto& damage : damages) {
        sim::Bytes bytes = good;
        sim::Put(bytes, damage.offset, damage.value);
        EXPECT_EQ(DecodePacket(bytes, packet), RC_PacketMismatch) << damage.offset << " = " << damage.value;
    }
    sim::Bytes bytes = good;
    EXPECT_EQ(DecodePacket(MutableBytes(bytes).first(20), packet), RC_PacketMismatch);
    bytes.resize(1024);
    ASSERT_EQ(DecodePacket(bytes, packet), RC_Ok);
    EXPECT_EQ(packet.body.size(), 32U);
}

TEST(Packet, TheFirstFaultOfTheStatusWordHidesAllElse) {
    const std::pair<std::uint16_t, Status> cases[] = {
        {0x0000, -15}, {0x0001, -16}, {0x0109, -17}, {0x01ED, -18}, {0x81FF, -36},
        {0x81CF, -37}, {0x01CF, -38}, {0x004F, -39}, {0x000F, -19}, {0x011F, -12},
    };
    for (const auto& [word, code] : cases) {
        EXPECT_EQ(PacketStatus({.StatusWord = word, .OverRangeWord = 1}), code) << word;
    }
    EXPECT_EQ(PacketStatus({.StatusWord = 0x010F}), RC_Ok);
}

}  // namespace
}  // namespace vexo::test
