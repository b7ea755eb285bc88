/*
 * Wraps one UDP descriptor, which the constructor ties to an interface and binds, and the
 * destructor closes. Send broadcasts to a port, while Receive waits for one datagram and gives its
 * sender as text. Once the socket stands, network errors do not throw: Receive answers a timeout
 * and an error alike with nothing.
 */
#include "simulator/network/broadcast_socket.hpp"

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <system_error>

namespace vexo::sim {
namespace {

constexpr std::size_t kLongestDatagram = 1500;

sockaddr Endpoint(in_addr_t address, std::uint16_t port) {
    return std::bit_cast<sockaddr>(sockaddr_in{AF_INET, htons(port), {htonl(address)}});
}

}  // namespace

BroadcastSocket::BroadcastSocket(const std::string& interface, std::uint16_t port)
    : descriptor_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    const int on = 1;
    const sockaddr local = Endpoint(INADDR_ANY, port);
    if (setsockopt(descriptor_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
        setsockopt(descriptor_, SOL_SOCKET, SO_BINDTODEVICE, interface.data(),
                   static_cast<socklen_t>(interface.size())) != 0 ||
        bind(descriptor_, &local, sizeof local) != 0) {
        // Saved first, since close may overwrite errno. The descriptor is closed here because the
        // destructor does not run when the constructor throws.
        const int error = errno;
        close(descriptor_);
        throw std::system_error(error, std::generic_category(), "no socket on " + interface);
    }
}

BroadcastSocket::~BroadcastSocket() {
    close(descriptor_);
}

void BroadcastSocket::Send(std::uint16_t port, ByteView bytes) const {
    const sockaddr everyone = Endpoint(INADDR_BROADCAST, port);
    sendto(descriptor_, bytes.data(), bytes.size(), 0, &everyone, sizeof everyone);
}

std::optional<BroadcastSocket::Datagram> BroadcastSocket::Receive(std::chrono::milliseconds timeout) const {
    pollfd readable{descriptor_, POLLIN};
    if (poll(&readable, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;

    Bytes bytes(kLongestDatagram);
    sockaddr source{};
    socklen_t source_size = sizeof source;
    const ssize_t size = recvfrom(descriptor_, bytes.data(), bytes.size(), 0, &source, &source_size);
    // An empty datagram has size 0 and is still returned; only an error counts as nothing.
    if (size < 0) return std::nullopt;
    bytes.resize(size);

    const auto sender = std::bit_cast<sockaddr_in>(source);
    char address[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sender.sin_addr, address, sizeof address);
    // The inner sum must come first: address + ':' alone would be pointer arithmetic, not text.
    return Datagram{std::move(bytes), address + (':' + std::to_string(ntohs(sender.sin_port)))};
}

}  // namespace vexo::sim
