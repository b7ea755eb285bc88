/*
 * Lists the host's IPv4 addresses with their masks and does the bit arithmetic on them. Octets
 * stay in network order, as the socket structures hold them, so conversions are plain bit casts
 * without byte swapping. Interface names lose their alias label so that callers can bind sockets
 * by them.
 */
#include "core/network/addresses.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string_view>

namespace vexo {
namespace {

IPv4 ToIPv4(const sockaddr& address) {
    return std::bit_cast<IPv4>(std::bit_cast<sockaddr_in>(address).sin_addr);
}

// A further address may be listed under a label such as "eth0:1", which no socket can be bound to.
std::string InterfaceOf(std::string_view label) {
    return std::string(label.substr(0, label.find(':')));
}

}  // namespace

bool IPConfig::SharesSubnetWith(const IPv4& other) const {
    const auto word = [](const IPv4& bytes) { return std::bit_cast<std::uint32_t>(bytes); };
    return ((word(address) ^ word(other)) & word(mask)) == 0;
}

std::optional<std::vector<LocalAddress>> Net_GetLocalIPv4Addresses() {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) return std::nullopt;
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(first, freeifaddrs);

    std::vector<LocalAddress> addresses;
    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (entry->ifa_netmask == nullptr || (entry->ifa_flags & IFF_UP) == 0) continue;
        addresses.push_back({.interface = InterfaceOf(entry->ifa_name),
                             .config = {ToIPv4(*entry->ifa_addr), ToIPv4(*entry->ifa_netmask)},
                             .loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0});
    }
    return addresses;
}

IPv4 Device_PrefixLengthToNetmask(unsigned prefix_length) {
    IPv4 mask;
    for (std::uint8_t& octet : mask) {
        const unsigned ones = std::min(prefix_length, 8U);
        // The low byte of the shifted value has `ones` leading ones: a length of 20 gives 255,
        // 255, 240, 0.
        octet = static_cast<std::uint8_t>(0xFF00U >> ones);
        prefix_length -= ones;
    }
    return mask;
}

}  // namespace vexo
