/*
 * Serves one host, switching between pushing the running stream's frames and handling a single
 * request. A packet request fills `Stream`, and frames then go out while no input waits, the host
 * keeps up and the instrument's run stays the same. Other requests are executed and answered at
 * once, apart from those that restart the instrument or its network. Answers and frames pass
 * through `Send`, which plays out the planned faults. The loop has no exit of its own: `Hangup`
 * ends it quietly, and another standard exception is logged as a violation.
 */
#include "simulator/tcp/connection.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "simulator/protocol.hpp"
#include "simulator/tcp/requests.hpp"
#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

constexpr std::int32_t kFailed = -1;
constexpr std::int32_t kTimedOut = -10;

constexpr std::size_t kStatusEnd = 5;            // where the answer, or the frame header, begins
constexpr std::size_t kFrameCountOffset = 100;   // in the frame header
constexpr std::size_t kPacketSizeOffset = 12;    // in a packet request
constexpr std::size_t kPacketTypeOffset = 0x1C;  // in a packet's header
constexpr std::size_t kHopOffset = 0x38;         // in a sweep packet's trailer
constexpr std::size_t kHopCountOffset = 0x3C;

constexpr std::uint8_t kIqKind = 2;
constexpr std::uint8_t kDetectorKind = 3;
constexpr std::uint8_t kRealTimeKind = 4;

// A waiting stream looks again soon at first, and then less often.
constexpr microseconds kShortestPause{20};
constexpr microseconds kLongestPause{1000};

class Connection {
public:
    Connection(Instrument& instrument, const Socket& socket, const TcpOptions& options)
        : instrument_(instrument), socket_(socket), options_(options) {}

    [[noreturn]] void Serve() {
        for (;;) {
            PushFramesUntilRequest();
            Handle(ReadRequest(socket_, output_kind_));
        }
    }

private:
    struct Stream {
        std::size_t frames_left = 0;
        std::uint32_t bytes_per_read = 0;
        // A stream ends when the instrument's run number moves away from this one.
        std::uint64_t run_number = 0;
        Fault first_fault = Fault::kNone;  // what befell the request befalls its first frame
        Clock::time_point deadline;
    };

    void Handle(const Transfer& request) {
        instrument_.Log().Add(request);
        Require(opened_ || request.request == kOpOpen, "the connection has not been opened");
        opened_ = true;
        // Kept before any fault acts, since reading the next request and checking a packet size
        // depend on it.
        if (request.request == kOpRxInstruction) output_kind_ = request.data[3 + kOutputKindOffset];

        const Fault fault = instrument_.Faults().TakeTransferFault();
        if (fault == Fault::kDisconnect) Disconnect();
        // Neither executed nor answered, and the timeout is not restarted.
        if (fault == Fault::kStall) return;
        switch (request.request) {
            // Gets no reply of its own: its frames are the answer.
            case kOpReadPackets: BeginStream(DecodeRequest(request), fault); break;
            case kOpRestartNetwork:
            // Executed and hung up on without an answer, whereas a close is answered first.
            case kOpReboot: instrument_.Execute(DecodeRequest(request)); throw Hangup{};
            // A planned failure refuses the request without executing it.
            default: Send(Reply(request, fault == Fault::kFail ? std::nullopt : Answer(request)), fault);
        }
        if (request.request == kOpClose) throw Hangup{};
        RestartTimeout();
    }

    // An empty optional is a refusal, an empty `Bytes` a success without data.
    std::optional<Bytes> Answer(const Transfer& request) {
        if (request.request == kOpLevelFrame) {
            if (!instrument_.LoadLevelFrame(ByteView(request.data).subspan(4))) return std::nullopt;
            return Bytes{};
        }
        std::optional<Bytes> answer = instrument_.Execute(DecodeRequest(request));
        if (answer && request.request == kOpBusInfo) {
            Append<std::uint32_t>(*answer, kBusSpeed);
            Append(*answer, kBusVersion);
        }
        return answer;
    }

    void BeginStream(const Command& request, Fault fault) {
        RequirePacketSize(Get<std::uint16_t>(request.data, kPacketSizeOffset));
        // Executed before the run number is taken, so that a change it makes does not end the new
        // stream. The deadline left unset here is set by `RestartTimeout` at the end of `Handle`.
        instrument_.Execute(request);
        stream_ = {.frames_left = request.parameter == 0 ? kAlways : request.parameter,
                   .bytes_per_read = Get<std::uint32_t>(request.data, 0),
                   .run_number = instrument_.RunNumber(),
                   .first_fault = fault};
    }

    // Streams come in transfers, real-time spectra in 4 KiB, and sweeps in 1 KiB or, in the factory, 16 KiB.
    // A setting sends an empty record, which reads as a sweep's, so a stream's size passes there too.
    void RequirePacketSize(std::uint32_t bytes) const {
        const std::uint32_t transfer_bytes = instrument_.CurrentSettings().transfer_size_kb * 1024;
        const bool expected =
            output_kind_ == kIqKind || output_kind_ == kDetectorKind ? bytes == transfer_bytes
            : output_kind_ == kRealTimeKind                          ? bytes == 4096
                                            : bytes == 1024 || bytes == 16384 || bytes == transfer_bytes;
        Require(expected, "the packet size is not the one that the output kind goes with");
    }

    void PushFramesUntilRequest() {
        microseconds pause{0};
        // A request interrupts the stream without ending it by itself: `stream_` is kept, so
        // pushing can resume after the answer.
        while (stream_.frames_left > 0 && stream_.run_number == instrument_.RunNumber() &&
               !socket_.WaitForInput(pause)) {
            const bool pushed = HostKeepsUp() && PushFrame();
            // After a push the next look is immediate; without one the pauses run 20, 40, 80 and
            // so on up to 1000 µs.
            pause = pushed ? microseconds{0} : std::clamp(2 * pause, kShortestPause, kLongestPause);
        }
    }

    bool HostKeepsUp() const {
        const std::size_t frame_bytes = kFlagStatusAndHeaderBytes + stream_.bytes_per_read;
        // With 4 frames ahead, a frame goes out while at most 3 are unread; with 1, the host must
        // have read everything.
        return socket_.UnreadByPeer() <= (options_.frames_ahead - 1) * frame_bytes;
    }

    // An answer to a query may be cut short, and what is missing never comes.
    Bytes Reply(const Transfer& request, const std::optional<Bytes>& answer) const {
        // Bytes behind a short answer are zero or, with this option, remains of the last frame.
        Bytes reply =
            EncodeReply(answer, options_.answers_over_last_frame ? ByteView(last_frame_) : ByteView());
        // The minimum lets the limit shorten a reply but never lengthen it.
        if (request.request == kOpQuery)
            reply.resize(std::min(reply.size(), instrument_.Faults().TakeQueryReplyLimit()));
        return reply;
    }

    bool PushFrame() {
        std::optional<OutgoingPacket> packet = instrument_.NextPacket(stream_.bytes_per_read);
        // Until the deadline nothing is sent and the caller pauses. Past it an empty frame with
        // the timeout status goes out, and it counts as one of the frames asked for.
        if (!packet && Clock::now() < stream_.deadline) return false;

        auto [bytes, planned] = std::move(packet).value_or(OutgoingPacket{});
        // The request's fault is taken out so that it strikes one frame only; it wins over the
        // fault planned for that packet.
        const Fault first_fault = std::exchange(stream_.first_fault, Fault::kNone);
        const Fault fault = first_fault != Fault::kNone ? first_fault : planned.fault;
        const std::int32_t status = fault == Fault::kFail ? kFailed : packet ? 0 : kTimedOut;
        last_frame_ = EncodeFrame(status, status == 0 ? ByteView(bytes) : ByteView(), stream_.bytes_per_read,
                                  FrameFlag(bytes));

        // Counted before `Send`, because a stall sets the count to 0 and subtracting afterwards
        // would wrap it round. `FrameFlag` has already run and needs the old count, 1 on the last
        // frame.
        --stream_.frames_left;
        Send(last_frame_, fault);
        RestartTimeout();
        return true;
    }

    std::uint8_t FrameFlag(ByteView packet) {
        ++frames_sent_;
        switch (options_.frame_flags) {
            case FrameFlags::kConstant: break;
            // Counts from 1 across the connection's streams and wraps: frame 256 carries 0.
            case FrameFlags::kNumbered: return static_cast<std::uint8_t>(frames_sent_);
            case FrameFlags::kZeroOnLast:
                if (stream_.frames_left == 1 || InLastHop(packet)) return 0;
                break;
        }
        return options_.frame_flag;
    }

    // Hops count from 0, so hop 2 of 3 is the last. A frame without a packet is too short to be
    // one.
    static bool InLastHop(ByteView packet) {
        if (packet.size() < kHeaderBytes + kTrailerBytes) return false;
        const auto type = static_cast<PacketType>(Get<std::uint8_t>(packet, kPacketTypeOffset));
        if (type != PacketType::kSpectrum && type != PacketType::kSweepSamples) return false;
        const ByteView trailer = packet.last(kTrailerBytes);
        return Get<std::uint32_t>(trailer, kHopOffset) + 1 == Get<std::uint32_t>(trailer, kHopCountOffset);
    }

    // Reads the current settings, so a changed timeout holds from the next restart on.
    void RestartTimeout() {
        stream_.deadline =
            Clock::now() + std::chrono::milliseconds(instrument_.CurrentSettings().rx_timeout_ms);
    }

    void Send(ByteView bytes, Fault fault) {
        if (fault == Fault::kDisconnect) Disconnect();
        if (fault == Fault::kStall) {
            stream_.frames_left = 0;  // or the next frame would make up for what is missing
        } else if (fault == Fault::kLose) {
            // Counted as sent, as an instrument counts a packet that the network lost.
        } else if (fault == Fault::kUnaskedAnswer || fault == Fault::kUnaskedRefusal) {
            // In the same write, as an instrument would send it straight after.
            Bytes both(bytes.begin(), bytes.end());
            Append(both, EncodeReply(fault == Fault::kUnaskedAnswer ? std::optional<Bytes>(Bytes{})
                                                                    : std::nullopt));
            socket_.Write(both);
            instrument_.Faults().NoteUnaskedAnswer();
        } else if (fault == Fault::kLateUnaskedAnswer) {
            // Late enough that the host has most likely taken what came before.
            socket_.Write(bytes);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            socket_.Write(EncodeReply(Bytes{}));
            instrument_.Faults().NoteUnaskedAnswer();
        } else {
            socket_.Write(bytes);
        }
    }

    [[noreturn]] void Disconnect() const {
        socket_.Abort();
        throw Hangup{};
    }

    Instrument& instrument_;
    const Socket& socket_;
    const TcpOptions options_;
    Bytes last_frame_;
    std::uint64_t frames_sent_ = 0;
    bool opened_ = false;
    std::uint8_t output_kind_ = 0;
    Stream stream_;
};

}  // namespace

// Lays out a flag byte, the status in bytes 1 to 4 and the answer from byte 5, on top of what
// `over` supplied. The answer must fit in the rest of the reply.
Bytes EncodeReply(const std::optional<Bytes>& answer, ByteView over) {
    Bytes reply(kReplyBytes);
    std::copy_n(over.begin(), std::min(over.size(), reply.size()), reply.begin());
    Put<std::uint8_t>(reply, 0, 0);
    Put<std::int32_t>(reply, 1, answer ? 0 : kFailed);
    if (answer) std::ranges::copy(*answer, reply.begin() + kStatusEnd);
    return reply;
}

// The length follows from the read size, not the packet: a packet of 3000 bytes in a read of 4096
// is followed by 1096 zeros, and one longer than the read is cut.
Bytes EncodeFrame(std::int32_t status, ByteView packet, std::uint32_t bytes_per_read, std::uint8_t flag) {
    Bytes frame(kFlagStatusAndHeaderBytes + bytes_per_read);
    Put<std::uint8_t>(frame, 0, flag);
    Put(frame, 1, status);
    Put(frame, kStatusEnd + kFrameCountOffset, bytes_per_read);
    std::copy_n(packet.begin(), std::min<std::size_t>(packet.size(), bytes_per_read),
                frame.begin() + kFlagStatusAndHeaderBytes);
    return frame;
}

void ServeConnection(Instrument& instrument, const Socket& socket, const TcpOptions& options) {
    try {
        Connection(instrument, socket, options).Serve();
    } catch (const Hangup&) {
        // The usual end.
    } catch (const std::exception& error) {
        // There is no finding the next request behind a malformed one.
        instrument.Log().AddViolation(std::string("Ethernet request: ") + error.what());
    }
}

}  // namespace vexo::sim
