/*
 * Wraps blocking TCP sockets on the loopback interface, with reads and writes of exact length and
 * a measure of what the peer has yet to take. Failures while listening or connecting throw
 * std::system_error; a read or write that cannot go on throws Hangup. Each Socket owns its
 * descriptor until it is moved from or destroyed. Abort leaves the descriptor open, so another
 * thread can still be inside a call on it.
 */
#include "simulator/tcp/socket.hpp"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vexo::sim {
namespace {

// The port lies at the same place in both families.
union Address {
    sockaddr_in6 v6;
    sockaddr_in v4;
    sockaddr any;
};

int Checked(int result, const char* call) {
    if (result < 0) throw std::system_error(errno, std::generic_category(), call);
    return result;
}

Address Loopback(bool ipv6, std::uint16_t port) {
    Address address{};
    if (ipv6) {
        address.v6 = {.sin6_family = AF_INET6, .sin6_port = htons(port), .sin6_addr = in6addr_loopback};
    } else {
        address.v4 = {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    }
    return address;
}

// `end` is getsockname or getpeername, which share a signature. If the call fails, the address
// stays zeroed.
Address AddressOf(int descriptor, decltype(getsockname) end) {
    Address address{};
    socklen_t length = sizeof address;
    end(descriptor, &address.any, &length);
    return address;
}

void CopyHost(const Address& address, void* host) {
    if (address.any.sa_family == AF_INET6) {
        std::memcpy(host, &address.v6.sin6_addr, sizeof(in6_addr));
    } else {
        std::memcpy(host, &address.v4.sin_addr, sizeof(in_addr));
    }
}

// Asks the kernel about the socket at the other end, as the `ss` command does.
std::size_t ReceiveQueueOf(const Address& owner, const Address& partner) {
    // The lookup is made from the owner's side, so its port is the source. Ports are copied
    // unconverted, because both structures hold them in network byte order.
    struct {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request{{.nlmsg_len = sizeof request, .nlmsg_type = SOCK_DIAG_BY_FAMILY, .nlmsg_flags = NLM_F_REQUEST},
              {.sdiag_family = static_cast<std::uint8_t>(owner.any.sa_family),
               .sdiag_protocol = IPPROTO_TCP,
               .id = {.idiag_sport = owner.v4.sin_port,
                      .idiag_dport = partner.v4.sin_port,
                      .idiag_cookie = {INET_DIAG_NOCOOKIE, INET_DIAG_NOCOOKIE}}}};
    CopyHost(owner, request.body.id.idiag_src);
    CopyHost(partner, request.body.id.idiag_dst);

    // Zeroed so that a failed send or receive leaves a type other than SOCK_DIAG_BY_FAMILY, which
    // gives 0 below. An error message from the kernel ends the same way.
    struct {
        nlmsghdr header;
        inet_diag_msg body;
    } reply{};
    const int kernel = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (kernel < 0) return 0;
    if (send(kernel, &request, sizeof request, 0) > 0) recv(kernel, &reply, sizeof reply, MSG_DONTWAIT);
    close(kernel);
    return reply.header.nlmsg_type == SOCK_DIAG_BY_FAMILY ? reply.body.idiag_rqueue : 0;
}

int NewSocket(bool ipv6) {
    return Checked(socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket");
}

}  // namespace

Socket::Socket(int descriptor) : descriptor_(descriptor) {
    const int on = 1;
    // Small writes go out at once instead of waiting for the peer to acknowledge earlier ones.
    setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

Socket::~Socket() {
    if (descriptor_ >= 0) close(descriptor_);
}

Socket Socket::Listen(bool ipv6, std::uint16_t port) {
    Socket listener(NewSocket(ipv6));
    const Address address = Loopback(ipv6, port);
    const int on = 1;
    // A fixed port may still have old connections in TIME_WAIT, which would make bind fail. For
    // port 0 the kernel picks a free one.
    if (port != 0) setsockopt(listener.descriptor_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Linux accepts a length beyond sockaddr_in, so the size of the union serves both families.
    Checked(bind(listener.descriptor_, &address.any, sizeof address), "bind");
    Checked(listen(listener.descriptor_, SOMAXCONN), "listen");
    return listener;
}

Socket Socket::Connect(bool ipv6, std::uint16_t port) {
    Socket connection(NewSocket(ipv6));
    const Address address = Loopback(ipv6, port);
    Checked(connect(connection.descriptor_, &address.any, sizeof address), "connect");
    return connection;
}

std::uint16_t Socket::Port() const {
    return ntohs(AddressOf(descriptor_, getsockname).v4.sin_port);
}

std::optional<Socket> Socket::Accept() const {
    for (;;) {
        const int accepted = accept4(descriptor_, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted >= 0) return Socket(accepted);
        // These two errors concern a single attempt. Any other, such as the one after Abort, ends
        // the accepting.
        if (errno != EINTR && errno != ECONNABORTED) return std::nullopt;
    }
}

Bytes Socket::Read(std::size_t count) const {
    Bytes bytes(count);
    for (std::size_t done = 0; done < count;) {
        const ssize_t got = recv(descriptor_, bytes.data() + done, count - done, 0);
        if (got < 0 && errno == EINTR) continue;
        // Zero means that the peer has closed. The bytes of an incomplete read are dropped with
        // the exception.
        if (got <= 0) throw Hangup{};
        done += got;
    }
    return bytes;
}

void Socket::Write(ByteView bytes) const {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which ends the
        // process by default.
        const ssize_t sent = send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) throw Hangup{};
        bytes = bytes.subspan(sent);
    }
}

bool Socket::WaitForInput(std::chrono::microseconds limit) const {
    // ppoll wants the nanoseconds below one second: 1,500,000 microseconds become 1 s and
    // 500,000,000 ns.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(limit);
    const timespec timeout{seconds.count(), std::chrono::nanoseconds(limit - seconds).count()};
    pollfd watched{.fd = descriptor_, .events = POLLIN};
    // A hangup or an error also counts as input, and the read that follows then reports it.
    return ppoll(&watched, 1, &timeout, nullptr) > 0;
}

std::size_t Socket::UnreadByPeer() const {
    int unsent = 0;
    ioctl(descriptor_, SIOCOUTQNSD, &unsent);
    // Adds what has not left this end to what waits at the other: 300 bytes unsent and 700 queued
    // there make 1000. The peer's address goes first, as the owner of the queue.
    return unsent + ReceiveQueueOf(AddressOf(descriptor_, getpeername), AddressOf(descriptor_, getsockname));
}

void Socket::Abort() const {
    // Connecting to no address dissolves the connection with a reset, and keeps the descriptor valid. It is a
    // bare system call because ThreadSanitizer takes connect() for the making of a new socket.
    const sockaddr nowhere{.sa_family = AF_UNSPEC};
    if (syscall(SYS_connect, descriptor_, &nowhere, sizeof nowhere) != 0) shutdown(descriptor_, SHUT_RDWR);
}

}  // namespace vexo::sim
