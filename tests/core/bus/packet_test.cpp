/*
 * Checks how the bytes of a simulated receiver packet are taken apart. The simulator encodes a
 * packet, DecodePacket fills a Packet from the bytes, and the tests look at its trigger, its body
 * and the time stamp that DescribePacket derives from the decoded info. The status test needs no
 * bytes and hands PacketStatus its state words directly.
 */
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
    // The top bit travels beside the value and comes out as flag 1. The rest is 14 + 2, so the
    // index is 2, which a real-time packet reports as 2 × 4 + 3 = 11.
    sent.event_list.events[24] = {.value = 0x80000000 | (14 + 2), .time = 1234};
    sim::Bytes bytes = EncodePacket(sent, {}, {});

    Packet packet;
    ASSERT_EQ(DecodePacket(bytes, packet), RC_Ok);
    const TriggerInfo& trigger = packet.info.trigger;
    EXPECT_EQ(trigger.TimeStamp, 77U);
    // The count stays at the 40 that were sent, although the entries kept end at index 24.
    EXPECT_EQ(trigger.EventCount, 40);
    EXPECT_EQ(std::tuple(trigger.EventValues[0], trigger.EventFlags[0]), std::tuple(0U, 255));
    EXPECT_EQ(std::tuple(trigger.EventValues[24], trigger.EventFlags[24], trigger.EventTimes[24]),
              std::tuple(2U * 4 + 3, 1, 1234U));

    // The same events in an IQ packet lose only the bias of 14: index 2 stays 2 and is not scaled.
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
        // A fresh copy keeps the damages apart, so a mismatch comes from a single changed word.
        sim::Bytes bytes = good;
        sim::Put(bytes, damage.offset, damage.value);
        EXPECT_EQ(DecodePacket(bytes, packet), RC_PacketMismatch) << damage.offset << " = " << damage.value;
    }
    sim::Bytes bytes = good;
    EXPECT_EQ(DecodePacket(MutableBytes(bytes).first(20), packet), RC_PacketMismatch);
    // A buffer longer than the packet is accepted, and the body still has the 32 bytes that were
    // sent.
    bytes.resize(1024);
    ASSERT_EQ(DecodePacket(bytes, packet), RC_Ok);
    EXPECT_EQ(packet.body.size(), 32U);
}

// The counter runs at clock term 1 × clock term 2 / 2 ticks a second, with the product and its halving in
// 32 bits.
TEST(Packet, TheTimeStampIsTheSampleCounterInSeconds) {
    const struct {
        std::uint32_t term1;
        std::uint16_t term2;
        std::uint64_t counter;
        double seconds;
    } cases[] = {
        {100'000'000, 2, 250'000'000, 2.5},  // a 200 MHz sample clock decimated by 2
        {7, 3, 25, 2.5},                     // 21 halves to 10 ticks a second
        {0x8000'0000, 3, 0x8000'0000, 2.0},  // 3 × 2^31 wraps to 2^31, which halves to 2^30
        {5, 0, 1000, 0.0},                   // no tick rate gives 0 rather than infinity
        {1, 1, 1000, 0.0},                   // and neither does 1 halved
    };
    for (const auto& tested : cases) {
        sim::Bytes bytes =
            sim::EncodePacket({.state = {.clock_term1 = tested.term1, .clock_term2 = tested.term2},
                               .sample_counter = tested.counter},
                              {}, {});
        Packet packet;
        ASSERT_EQ(DecodePacket(bytes, packet), RC_Ok);
        MeasAuxInfo aux{};
        DescribePacket(packet.info, aux);
        EXPECT_DOUBLE_EQ(aux.TimeStamp, tested.seconds) << tested.term1 << " x " << tested.term2;
    }
}

TEST(Packet, TheFirstFaultOfTheStatusWordHidesAllElse) {
    // A word keeps later faults while it cures earlier ones. From 0x81FF to 0x81CF bits 4 and 5 go
    // and -36 gives way to -37; without bit 15 it is -38, and once bit 6 is the only one left of
    // bits 4 to 7 it is -39.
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
