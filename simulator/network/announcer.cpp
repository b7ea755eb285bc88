/*
 * Builds a checksummed device list and broadcasts a given datagram about every 10 ms from a thread
 * that, being declared after the socket, is stopped and joined before the socket closes.
 */
#include "simulator/network/announcer.hpp"

#include <numeric>

#include "simulator/network/crc32.hpp"

namespace vexo::sim {
namespace {

constexpr std::chrono::milliseconds kPeriod{10};

Bytes Record(const ListedDevice& device) {
    Bytes record(32);
    std::iota(record.begin(), record.end(), std::uint8_t{0});
    Put(record, 0, device.id);
    Put(record, 20, Get<std::uint32_t>(device.address, 0));
    return record;
}

}  // namespace

Bytes DeviceList(const std::vector<ListedDevice>& devices) {
    Bytes datagram{static_cast<std::uint8_t>(devices.size())};
    for (const ListedDevice& device : devices) Append(datagram, Record(device));
    // The checksum covers the records but not the leading count: for two devices, 64 of the 69
    // bytes.
    Append(datagram, Crc32(ByteView(datagram).subspan(1)));
    return datagram;
}

Announcer::Announcer(const std::string& interface, std::uint16_t port, Bytes datagram)
    : socket_(interface), thread_([this, port, datagram = std::move(datagram)](const std::stop_token& stop) {
          while (!stop.stop_requested()) {
              socket_.Send(port, datagram);
              std::this_thread::sleep_for(kPeriod);
          }
      }) {}

}  // namespace vexo::sim
