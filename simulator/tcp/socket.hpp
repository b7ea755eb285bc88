#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "simulator/bytes.hpp"

namespace vexo::sim {

// Thrown when the connection has ended, from either side.
struct Hangup {};

// A blocking TCP socket on the loopback interface.
class Socket {
public:
    // Port 0 takes a free one. Both throw std::system_error.
    static Socket Listen(bool ipv6, std::uint16_t port);
    static Socket Connect(bool ipv6, std::uint16_t port);

    Socket(Socket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Socket& operator=(Socket&&) = delete;
    ~Socket();

    std::uint16_t Port() const;
    // Nothing once the socket has been aborted.
    std::optional<Socket> Accept() const;

    Bytes Read(std::size_t count) const;
    void Write(ByteView bytes) const;
    bool WaitForInput(std::chrono::microseconds limit) const;

    template <Scalar T>
    T Read() const {
        return Get<T>(Read(sizeof(T)), 0);
    }

    // Bytes written that the peer's program has not taken yet; 0 if the kernel will not say.
    std::size_t UnreadByPeer() const;

    // Resets the connection, or stops listening. A thread that waits on the socket wakes.
    void Abort() const;

private:
    explicit Socket(int descriptor);

    int descriptor_;
};

}  // namespace vexo::sim
