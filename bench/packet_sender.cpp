/*
 * Stands between an open device and a simulated instrument, and replays recorded packets at full
 * speed. A background thread accepts connections one after another. On the first it relays
 * commands until the host asks for packets, then records a batch of frames into frames_ and sends
 * it repeatedly. A later connection finds frames_ filled and gets the replay at once, which is
 * what SwitchToBareSocket relies on. So the first read through the device must come before the
 * switch, and the switch before ReceiveBare.
 */
#include "bench/packet_sender.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "simulator/protocol.hpp"
#include "simulator/tcp/connection.hpp"
#include "simulator/tcp/requests.hpp"

namespace vexo::bench {
namespace {

constexpr std::size_t kLeastWriteBytes = 1 << 20;  // or the sender's system calls would set the pace
constexpr int kReceiveBufferBytes = 32 << 20;      // as the library asks for

void Require(bool condition, const char* failure) {
    if (!condition) throw std::runtime_error(failure);
}

void Forward(const sim::Transfer& request, const sim::Socket& instrument) {
    sim::Bytes bytes;
    sim::Append(bytes, request.request);
    sim::Append(bytes, sim::ByteView(request.data));
    instrument.Write(bytes);
}

// The batch holds whole recordings, so frame boundaries stay in step from one write to the next.
// `frames` must not be empty, or the batch would never reach its size. Input from the host ends
// the sending.
void Repeat(sim::ByteView frames, const sim::Socket& host) {
    sim::Bytes batch;
    while (batch.size() < kLeastWriteBytes) sim::Append(batch, frames);
    while (!host.WaitForInput({})) host.Write(batch);
}

}  // namespace

// The thread uses the other members, so thread_ is declared last: it starts after they are
// constructed and is joined before they are destroyed.
PacketSender::PacketSender(std::size_t packets) : packets_(packets), thread_([this] { Serve(); }) {
    DeviceOpenParams params = rig_.Params();
    // Directs the device to this class's listener instead of the simulated instrument's own port.
    params.Port = listener_.Port();
    BootInfo boot;
    if (Device_Open(&device_, 0, &params, &boot) == RC_Ok) return;
    // The exception destroys thread_, which waits for Serve to return. Serve returns only when
    // Accept yields no connection, so the listener has to be stopped first.
    listener_.Abort();
    throw std::runtime_error("the simulated instrument does not open");
}

PacketSender::~PacketSender() {
    // Closing the host's ends lets the thread leave Repeat; aborting the listener then ends its
    // accept loop before thread_ is joined.
    Device_Close(&device_);
    if (bare_socket_ >= 0) close(bare_socket_);
    listener_.Abort();
}

void PacketSender::SwitchToBareSocket() {
    // Serve handles one connection at a time, so the device must hang up before the bare socket
    // can be served.
    Device_Close(&device_);
    Require(!frames_.empty(), "no packets have been recorded");
    // The recording consists of packets_ frames of equal size, so the division gives exactly one
    // frame.
    bare_frame_.resize(frames_.size() / packets_);

    const sockaddr_in address{
        .sin_family = AF_INET, .sin_port = htons(listener_.Port()), .sin_addr = {htonl(INADDR_LOOPBACK)}};
    bare_socket_ = socket(AF_INET, SOCK_STREAM, 0);
    Require(connect(bare_socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0,
            "the bare socket does not connect");
    setsockopt(bare_socket_, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
}

std::span<const std::uint8_t> PacketSender::ReceiveBare() {
    // Frames follow one another without a gap, so a partial read would shift all later ones.
    // MSG_WAITALL waits for the full frame; a hang-up or an error gives a different count and
    // throws.
    Require(
        recv(bare_socket_, bare_frame_.data(), bare_frame_.size(), MSG_WAITALL) == std::ssize(bare_frame_),
        "the bare socket has been cut off");
    // The span points into bare_frame_, so the next call overwrites it.
    return std::span(bare_frame_).subspan(sim::kFlagStatusAndHeaderBytes);
}

void PacketSender::Serve() {
    while (const std::optional<sim::Socket> host = listener_.Accept()) {
        try {
            if (frames_.empty()) RelayAndRecord(*host);
            Repeat(frames_, *host);
        } catch (const sim::Hangup&) {
            // The host has had enough.
        }
    }
}

void PacketSender::RelayAndRecord(const sim::Socket& host) {
    const sim::Socket instrument = sim::Socket::Connect(false, rig_.Params().Port);
    // Carried from one request to the next, because ReadRequest needs the output kind last set by
    // a receive instruction.
    std::uint8_t output_kind = 0;
    for (;;) {
        const sim::Transfer request = sim::ReadRequest(host, output_kind);
        Forward(request, instrument);
        if (request.request == sim::kOpReadPackets) {
            // The read request begins with the 32-bit size of a packet; in the stream each packet
            // also has its flag, status and header bytes.
            const std::size_t frame_bytes =
                sim::kFlagStatusAndHeaderBytes + sim::Get<std::uint32_t>(request.data, 0);
            // This one request has to yield all packets_ frames. None is passed on here: Repeat
            // sends them from the first one, so the host misses nothing.
            frames_ = instrument.Read(packets_ * frame_bytes);
            return;
        }
        if (request.request == sim::kOpRxInstruction) {
            output_kind = sim::DecodeRequest(request).data[sim::kOutputKindOffset];
        }
        host.Write(instrument.Read(sim::kReplyBytes));
    }
}

}  // namespace vexo::bench
