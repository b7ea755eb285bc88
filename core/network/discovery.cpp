/*
 * Waits up to two seconds for one broadcast list of instruments and returns it with the host
 * address that it was heard on. The host's addresses are fetched first, since they name the
 * interfaces to listen on and later supply that address. The datagram's count, size and CRC are
 * checked before any record is decoded, and `found` is written only on success.
 */
#include "core/network/discovery.hpp"

#include <algorithm>

#include "core/network/crc32.hpp"
#include "core/network/udp_port.hpp"

namespace vexo {
namespace {

constexpr std::uint16_t kDiscoveryPort = 50002;
constexpr std::chrono::seconds kDiscoveryTimeout{2};

constexpr std::size_t kRecordBytes = 32;

NetworkDeviceRecord DecodeRecord(Bytes bytes) {
    const WireReader field(bytes);
    NetworkDeviceRecord record{};
    field(0, record.DeviceID);
    std::ranges::copy(field.Slice(8, sizeof record.DeviceDataA), record.DeviceDataA);
    field(20, record.IPAddress);
    std::ranges::copy(field.Slice(24, sizeof record.DeviceDataB), record.DeviceDataB);
    return record;
}

// Of the addresses on the datagram's interface, the one in the sender's subnet, or else the first.
IPConfig ReceivingAddress(std::vector<LocalAddress> addresses, const Datagram& datagram) {
    std::erase_if(addresses,
                  [&](const LocalAddress& local) { return local.interface != datagram.interface; });
    for (const LocalAddress& local : addresses) {
        if (local.config.SharesSubnetWith(datagram.sender)) return local.config;
    }
    return addresses.at(0).config;
}

}  // namespace

// A count, that many records, and the CRC of the records alone.
std::optional<std::vector<NetworkDeviceRecord>> DecodeNetDiscoveryDatagram(Bytes datagram) {
    if (datagram.empty()) return std::nullopt;
    const WireReader field(datagram);
    const std::size_t count = field.Get<std::uint8_t>(0);
    const std::size_t crc_offset = 1 + count * kRecordBytes;
    // Two records need 1 + 64 + 4 = 69 bytes. This must precede the reads below, which rely on the
    // count. Bytes after the CRC are ignored, and a count of 0 with a matching CRC gives an empty
    // list.
    if (count > VEXO_MAX_NETWORK_DEVICES || datagram.size() < crc_offset + sizeof(std::uint32_t)) {
        return std::nullopt;
    }

    const Bytes records = field.Slice(1, count * kRecordBytes);
    if (Net_ComputeCrc32(records) != field.Get<std::uint32_t>(crc_offset)) return std::nullopt;

    std::vector<NetworkDeviceRecord> devices(count);
    for (std::size_t i = 0; i < count; ++i) devices[i] = DecodeRecord(Chunk(records, i, kRecordBytes));
    return devices;
}

Status Device_GetNetworkDeviceList(Discovery& found) {
    const auto addresses = Net_GetLocalIPv4Addresses();
    if (!addresses) return RC_NetIpconfigFailed;

    UdpPort port(kDiscoveryPort);
    // Results are not checked one by one, so an interface that cannot be listened on does not stop
    // the others. If nothing arrives, IsListening separates silence from a port that is not
    // listening.
    for (const LocalAddress& local : *addresses) port.Listen(local.interface);
    const auto datagram = port.Receive(UdpPort::Clock::now() + kDiscoveryTimeout);
    if (!datagram) return port.IsListening() ? RC_NetDiscoveryTimeout : RC_NetReceiveFailed;

    auto devices = DecodeNetDiscoveryDatagram(datagram->bytes);
    if (!devices) return RC_NetReplyInvalid;
    found = {std::move(*devices), ReceivingAddress(*addresses, *datagram)};
    return RC_Ok;
}

}  // namespace vexo
