// The three kinds of datagram: a list of devices, a packet of the IP-setting exchange, and an announcement.

#include "core/network/announcement.hpp"
#include "core/network/crc32.hpp"
#include "core/network/discovery.hpp"
#include "core/network/exchange_packet.hpp"
#include "fuzz/harness/target.hpp"

namespace vexo::fuzz {
namespace {

void Decode(Bytes datagram) {
    if (const auto devices = DecodeNetDiscoveryDatagram(datagram)) {
        Expect(devices->size() <= VEXO_MAX_NETWORK_DEVICES, "more devices than a host has room for");
    }
    if (const auto packet = DecodeNetCfgPacket(datagram)) {
        DecodeNetCfgReplyStatus(packet->payload);
        Expect(std::ranges::equal(EncodeNetCfgPacket(*packet), datagram), "a packet is not what it came as");
    }
    if (const auto entries = DecodeIPConfigAnnouncement(datagram)) {
        Expect(entries->size() <= VEXO_MAX_ANNOUNCED_INTERFACES, "more interfaces than a host has room for");
    }
}

// As it is, and with the CRC that either kind would need, which the fuzzer could not guess.
void Run(Input input) {
    const Seed datagram = Seed().AddText(input.RestAsText());
    const Bytes bytes = datagram.Contents();
    Decode(bytes);
    if (bytes.empty()) return;
    Decode(Seed(datagram).Add(Net_ComputeCrc32(bytes)).Contents());
    Decode(Seed(datagram).Add(Net_ComputeCrc32(bytes.subspan(1))).Contents());
}

std::vector<Seed> Seeds() {
    const std::vector reply = EncodeNetCfgPacket({NetCfgType::kData, 0x1234, {0, 1, 0, 0}});
    const std::array<NetworkDeviceRecord, VEXO_MAX_NETWORK_DEVICES> devices{};
    return {
        Seed().Add(std::uint8_t{1}).Add(devices.front()),
        Seed().Add(std::uint8_t{devices.size()}).Add(devices),
        Seed().AddBytes(Bytes(reply).first(reply.size() - sizeof(std::uint32_t))),
        Seed().AddText("eth0:192.168.1.10/24,eth1:10.0.0.2/8\n"),
    };
}

const Target kTarget("datagrams", Run, Seeds);

}  // namespace
}  // namespace vexo::fuzz
