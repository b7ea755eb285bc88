// IPv4 addresses, and which of them are the host's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexo {

// In the order of the dotted form.
using IPv4 = std::array<std::uint8_t, 4>;

// An address and the mask of its subnet.
struct IPConfig {
    IPv4 address{};
    IPv4 mask{};

    bool SharesSubnetWith(const IPv4& other) const;
    bool operator==(const IPConfig&) const = default;
};

// One address of the host. An interface may have several.
struct LocalAddress {
    std::string interface;
    IPConfig config;
    bool loopback = false;
};

// The addresses of every interface that is up, in the system's order. Nothing if it will not say.
std::optional<std::vector<LocalAddress>> Net_GetLocalIPv4Addresses();

// A length above 32 counts as 32.
IPv4 Device_PrefixLengthToNetmask(unsigned prefix_length);

}  // namespace vexo
