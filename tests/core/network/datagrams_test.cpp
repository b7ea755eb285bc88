/*
 * Checks the CRC and three decoders on datagrams held in memory, with no socket opened. Most
 * datagrams are built with the simulator's helpers and then altered in length, count or checksum,
 * so that a refusal has one known cause. The decoders return an optional: an empty one means
 * refused, which differs from a valid list that holds nothing.
 */
#include <gmock/gmock.h>

#include <string>

#include "core/network/announcement.hpp"
#include "core/network/crc32.hpp"
#include "core/network/discovery.hpp"
#include "core/network/exchange_packet.hpp"
#include "simulator/network/announcer.hpp"
#include "simulator/network/crc32.hpp"

namespace vexo::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Optional;
using testing::SizeIs;

sim::Bytes Ascii(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(NetworkCrc, IsTheStandardOne) {
    EXPECT_EQ(Net_ComputeCrc32(Ascii("123456789")), 0xCBF43926);
    EXPECT_EQ(Net_ComputeCrc32({}), 0U);
}

TEST(DiscoveryDatagram, HoldsNoneToSixtyFourDevices) {
    const auto list_of = [](std::size_t count) {
        return sim::DeviceList(std::vector<sim::ListedDevice>(count));
    };
    // A count byte of zero and a four-byte CRC. The CRC of no data is 0, so five zero bytes are a
    // valid empty list.
    EXPECT_THAT(DecodeNetDiscoveryDatagram(sim::Bytes(5, 0)), Optional(IsEmpty()));
    EXPECT_THAT(DecodeNetDiscoveryDatagram(list_of(64)), Optional(SizeIs(64)));
    EXPECT_FALSE(DecodeNetDiscoveryDatagram(list_of(65)));
}

TEST(DiscoveryDatagram, MayBePaddedButNotCutOrDamaged) {
    sim::Bytes datagram = sim::DeviceList({{1}, {2}});
    for (std::size_t size = 0; size < datagram.size(); ++size) {
        EXPECT_FALSE(DecodeNetDiscoveryDatagram(Bytes(datagram).first(size))) << size;
    }

    datagram.push_back(0);
    EXPECT_THAT(DecodeNetDiscoveryDatagram(datagram), Optional(SizeIs(2)));

    // Two devices end at 1 + 2 * 32 = 65, where the CRC starts. This one is taken over the count
    // byte as well.
    sim::Put(datagram, 65, sim::Crc32(Bytes(datagram).first(65)));
    EXPECT_FALSE(DecodeNetDiscoveryDatagram(datagram)) << "the CRC must leave out the count";
}

TEST(ExchangePacket, LengthMustMatchTheDatagram) {
    const auto decode = [](std::uint32_t claimed, std::size_t carried) {
        sim::Bytes packet(13 + carried, 1);
        sim::Put(packet, 1, claimed);
        // Computed after the length is written, so that a refusal comes from the length and not
        // from a bad checksum.
        sim::Append(packet, sim::Crc32(packet));
        return DecodeNetCfgPacket(packet);
    };
    EXPECT_TRUE(decode(0, 0));
    EXPECT_TRUE(decode(24, 24));
    EXPECT_FALSE(decode(25, 25));
    EXPECT_FALSE(decode(24, 23));
    EXPECT_FALSE(decode(23, 24));
    // Added to the 13 header bytes in 32 bits, this length would wrap to 12.
    EXPECT_FALSE(decode(0xFFFFFFFF, 24));
    EXPECT_FALSE(DecodeNetCfgPacket(sim::Bytes(12, 0)));
}

TEST(Announcement, GivesTheMaskOfEachPrefix) {
    // A prefix of 20 fills two bytes and four bits of the third, hence 240; 99 is held at 32. The
    // suffix on the last literal keeps its NUL in the string.
    const std::pair<std::string, IPv4> cases[] = {
        {"0", {0, 0, 0, 0}},          {"20", {255, 255, 240, 0}},   {"25", {255, 255, 255, 128}},
        {"32", {255, 255, 255, 255}}, {"99", {255, 255, 255, 255}}, {"8\r\n\0"s, {255, 0, 0, 0}},
    };
    for (const auto& [prefix, mask] : cases) {
        EXPECT_THAT(DecodeIPConfigAnnouncement(Ascii("eth0:10.0.255.2/" + prefix)),
                    Optional(ElementsAre(IPConfig{{10, 0, 255, 2}, mask})));
    }
}

TEST(Announcement, OneMalformedEntrySpoilsIt) {
    for (const std::string entry : {"", "1.2.3.4/8", "a:1.2.3.4", "a:1.2.3.4/", "a/8:1.2.3.4", "a:1.2.3/8",
                                    "a:1.2.3.4.5/8", "a:1..3.4/8", "a:1.2.3.256/8", "a:1.2.x.4/8",
                                    "a:1.2.3.4/-1", "a:1.2.3.4/8x", "a:1.2.3.4/99999999999"}) {
        EXPECT_FALSE(DecodeIPConfigAnnouncement(Ascii(entry))) << entry;
        // A sound entry ahead must not be returned alone. With the empty entry this is a trailing
        // comma.
        EXPECT_FALSE(DecodeIPConfigAnnouncement(Ascii("eth0:10.0.0.2/8," + entry))) << entry;
    }
}

TEST(Announcement, NeverHoldsMoreEntriesThanHostsAreTold) {
    std::string text = "loopback:0.0.0.0/0";
    while (text.size() < 128) text += ",:0.0.0.0/0";
    // The first entry takes 18 characters and ten more take 11 each with their comma, so eleven
    // entries fill the longest text accepted.
    ASSERT_EQ(text.size(), 128U);
    EXPECT_THAT(DecodeIPConfigAnnouncement(Ascii(text)), Optional(SizeIs(VEXO_MAX_ANNOUNCED_INTERFACES)));
    EXPECT_FALSE(DecodeIPConfigAnnouncement(Ascii('x' + text)));
}

}  // namespace
}  // namespace vexo::test
