#include "core/bus/ethernet/tcp_link.hpp"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <poll.h>

#include <cstring>

namespace vexo {
namespace {

using asio::ip::tcp;

// Room for the instrument to stream ahead of the reader, as far as the system grants it.
constexpr int kReceiveBufferBytes = 32 << 20;

// What one system call may take beyond the transfer at hand. After a small transfer it takes much, so that
// sweep frames of a few KiB come several to a call, which is what their rate depends on. After a large one
// it takes little: the next stream packet, which is as large, is then received in place too.
constexpr std::size_t kReadAheadBytes = 64 << 10;
constexpr std::size_t kLargeTransferBytes = 16 << 10;
constexpr std::size_t kReadAheadOfLargeBytes = 4 << 10;

tcp::endpoint Endpoint(const DeviceOpenParams& params) {
    const WireReader address(params.Address);
    if (params.IPv6 != 0) {
        return {asio::ip::address_v6(address.Get<asio::ip::address_v6::bytes_type>(0)), params.Port};
    }
    return {asio::ip::address_v4(address.Get<asio::ip::address_v4::bytes_type>(0)), params.Port};
}

// The socket never blocks. Each transfer moves what it can and waits only for the rest, because arming a
// timer for every packet would cost more than reading the packet.
class TcpLink final : public ByteLink {
public:
    bool Connect(const tcp::endpoint& endpoint, std::chrono::milliseconds timeout) {
        socket_.async_connect(endpoint, [this](const asio::error_code& error) { connected_ = !error; });
        context_.run_for(timeout);
        if (!connected_) return false;
        socket_.non_blocking(true);
        socket_.set_option(tcp::no_delay(true));
        socket_.set_option(tcp::socket::receive_buffer_size(kReceiveBufferBytes));
        return true;
    }

    Status Write(Bytes data, Deadline deadline) override {
        while (!data.empty()) {
            asio::error_code error;
            data = data.subspan(socket_.write_some(asio::buffer(data.data(), data.size()), error));
            if (error == asio::error::connection_reset || error == asio::error::broken_pipe) {
                return RC_SocketConnectionReset;
            }
            if (error && !ReadyAgain(error, POLLOUT, deadline)) return RC_SocketTimeout;
        }
        return RC_Ok;
    }

    Status Read(MutableBytes data, Deadline deadline) override {
        data = TakeReadAhead(data);
        while (!data.empty()) {
            const asio::error_code error = Receive(data);
            if (error && !ReadyAgain(error, POLLIN, deadline)) return RC_SocketTimeout;
        }
        return RC_Ok;
    }

    bool AwaitInput(Deadline deadline) override {
        MutableBytes nothing;
        return !read_ahead_.empty() || Receive(nothing) != asio::error::would_block ||
               Await(POLLIN, deadline);
    }

    Bytes Arrived() const override { return read_ahead_; }

    void Gather() override {
        const std::size_t kept = read_ahead_.size();
        if (kept != 0) std::memmove(spare_.data(), read_ahead_.data(), kept);  // it may overlap
        asio::error_code error;
        const std::size_t received =
            socket_.read_some(asio::buffer(spare_.data() + kept, spare_.size() - kept), error);
        read_ahead_ = Bytes(spare_).first(kept + received);
    }

private:
    // Returns the part of `data` that is still to be filled.
    MutableBytes TakeReadAhead(MutableBytes data) {
        const std::size_t taken = std::min(data.size(), read_ahead_.size());
        std::copy_n(read_ahead_.begin(), taken, data.begin());
        read_ahead_ = read_ahead_.subspan(taken);
        return data.subspan(taken);
    }

    // One system call fills `data` in place and takes the start of what follows too: the next frame's
    // head, or several short frames. Advances `data` past what came.
    asio::error_code Receive(MutableBytes& data) {
        asio::error_code error;
        const std::size_t ahead = data.size() < kLargeTransferBytes ? spare_.size() : kReadAheadOfLargeBytes;
        const std::size_t received = socket_.read_some(
            std::array{asio::buffer(data.data(), data.size()), asio::buffer(spare_.data(), ahead)}, error);
        const std::size_t wanted = std::min(received, data.size());
        data = data.subspan(wanted);
        read_ahead_ = Bytes(spare_).first(received - wanted);
        return error;
    }

    bool ReadyAgain(const asio::error_code& error, short events, Deadline deadline) {
        return (error == asio::error::would_block || error == asio::error::interrupted) &&
               Await(events, deadline);
    }

    // Asio's blocking wait has no time limit, and its asynchronous one allocates.
    bool Await(short events, Deadline deadline) {
        pollfd watched{.fd = socket_.native_handle(), .events = events};
        while (true) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Deadline::clock::now());
            if (left.count() <= 0) return false;
            const int ready = poll(&watched, 1, static_cast<int>(left.count()));
            if (ready >= 0 || errno != EINTR) return ready > 0;
        }
    }

    asio::io_context context_{1};
    tcp::socket socket_{context_};
    bool connected_ = false;
    std::array<std::uint8_t, kReadAheadBytes> spare_{};
    Bytes read_ahead_;  // the part of `spare_` that has not been handed on
};

}  // namespace

std::unique_ptr<ByteLink> EthBus_ConnectWithTimeout(const DeviceOpenParams& params,
                                                    std::chrono::milliseconds timeout) {
    auto link = std::make_unique<TcpLink>();
    if (!link->Connect(Endpoint(params), timeout)) return nullptr;
    return link;
}

}  // namespace vexo
