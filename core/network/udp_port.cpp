#include "core/network/udp_port.hpp"

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <map>

namespace vexo {
namespace {

using asio::ip::udp;

// More than the longest message, so that a datagram that is cut short here is too long anyway.
constexpr std::size_t kReceiveBytes = 4096;

// Linux gives no broadcast to a socket that is bound to an interface's address. This one is bound to the
// wildcard address, and tied to the interface by name.
udp::socket OpenSocket(asio::io_context& context, const std::string& interface, std::uint16_t port) {
    udp::socket socket(context, udp::v4());
    socket.non_blocking(true);
    socket.set_option(udp::socket::broadcast(true));
    // Other programs may be looking for instruments too.
    socket.set_option(udp::socket::reuse_address(true));
    if (!interface.empty() && setsockopt(socket.native_handle(), SOL_SOCKET, SO_BINDTODEVICE,
                                         interface.data(), static_cast<socklen_t>(interface.size())) != 0) {
        throw asio::system_error(errno, asio::system_category());
    }
    socket.bind({asio::ip::address_v4::any(), port});
    return socket;
}

// Asio cannot choose the source address of a datagram, and the system would take the interface's first.
void SendFrom(udp::socket& socket, const IPv4& source, udp::endpoint destination, Bytes bytes) {
    const in_pktinfo origin{.ipi_spec_dst = std::bit_cast<in_addr>(source)};
    alignas(cmsghdr) std::array<std::uint8_t, CMSG_SPACE(sizeof origin)> control{};
    iovec payload{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    const msghdr message{.msg_name = destination.data(),
                         .msg_namelen = static_cast<socklen_t>(destination.size()),
                         .msg_iov = &payload,
                         .msg_iovlen = 1,
                         .msg_control = control.data(),
                         .msg_controllen = control.size()};
    cmsghdr* option = CMSG_FIRSTHDR(&message);
    option->cmsg_len = CMSG_LEN(sizeof origin);
    option->cmsg_level = IPPROTO_IP;
    option->cmsg_type = IP_PKTINFO;
    std::memcpy(CMSG_DATA(option), &origin, sizeof origin);
    sendmsg(socket.native_handle(), &message, 0);
}

}  // namespace

struct UdpPort::Sockets {
    asio::io_context context;
    std::map<std::string, udp::socket> by_interface;

    // The interface on which something arrived first, if anything did before the deadline.
    std::optional<std::string> AwaitArrival(Clock::time_point deadline) {
        std::optional<std::string> first;
        for (auto& entry : by_interface) {
            entry.second.async_wait(udp::socket::wait_read, [&](const asio::error_code& error) {
                if (error != asio::error::operation_aborted && !first) first = entry.first;
            });
        }
        context.restart();
        context.run_one_until(deadline);
        for (auto& [interface, socket] : by_interface) socket.cancel();
        context.run();
        return first;
    }

    // A socket that has failed is closed.
    std::optional<Datagram> Take(const std::string& interface) {
        std::vector<std::uint8_t> bytes(kReceiveBytes);
        udp::endpoint sender;
        asio::error_code error;
        bytes.resize(by_interface.at(interface).receive_from(asio::buffer(bytes), sender, 0, error));
        if (!error) return Datagram{std::move(bytes), sender.address().to_v4().to_bytes(), interface};
        if (error != asio::error::would_block) by_interface.erase(interface);
        return std::nullopt;
    }
};

UdpPort::UdpPort(std::uint16_t number) : number_(number), sockets_(std::make_unique<Sockets>()) {}

UdpPort::~UdpPort() = default;

bool UdpPort::Listen(const std::string& interface) {
    if (sockets_->by_interface.contains(interface)) return true;
    try {
        sockets_->by_interface.emplace(interface, OpenSocket(sockets_->context, interface, number_));
        return true;
    } catch (const asio::system_error&) {
        return false;
    }
}

bool UdpPort::IsListening() const {
    return !sockets_->by_interface.empty();
}

std::optional<Datagram> UdpPort::Receive(Clock::time_point deadline) {
    while (IsListening() && Clock::now() < deadline) {
        const auto interface = sockets_->AwaitArrival(deadline);
        if (!interface) continue;
        if (auto datagram = sockets_->Take(*interface)) return datagram;
    }
    return std::nullopt;
}

void UdpPort::Broadcast(const LocalAddress& from, Bytes bytes) {
    const auto entry = sockets_->by_interface.find(from.interface);
    if (entry == sockets_->by_interface.end()) return;
    SendFrom(entry->second, from.config.address, {asio::ip::address_v4::broadcast(), number_}, bytes);
}

}  // namespace vexo
