/*
 * These are two ways to reach a Peer's simulated instrument without a real connection. One
 * transport turns calls straight into simulator commands, and the other puts the library's
 * Ethernet transport on top of a byte link in memory. Both draw packets through Peer::NextPacket,
 * so the budget in packets_left bounds a run on either link. Both pass query answers and packets
 * through the Peer's damage before the library reads them. The links hold a reference to the Peer,
 * which has to outlive them.
 */
#include "fuzz/harness/links.hpp"

#include "core/bus/ethernet/eth_bus.hpp"
#include "simulator/tcp/connection.hpp"
#include "simulator/tcp/requests.hpp"

namespace vexo::fuzz {
namespace {

using enum sim::Command::Kind;

class DirectTransport final : public Transport {
public:
    explicit DirectTransport(Peer& peer) : peer_(peer) {}

    Status SendRxInstruction(InstructionCode code, std::uint16_t parameter,
                             const RxHardwareConfig& record) override {
        // Getting ready for longer frames would take most of the fuzzer's time.
        constexpr std::uint64_t kLongestFrame = 1 << 14;
        // The limit applies to raw samples alone and includes its end: 16384 samples go through,
        // while 16385 come back as a failed transfer before the instrument sees the record.
        if (record.output_kind == OutputKind::kRawSamples && record.acquisition_samples > kLongestFrame) {
            return RC_BusTransferFailed;
        }
        return Send(kInstruction, code, Encode(record), parameter);
    }
    Status SendTxInstruction(InstructionCode code, Bytes record) override {
        return Send(kInstruction, code, record);
    }
    Status SendTxInstruction_VNA(InstructionCode code, Bytes record) override {
        return Send(kInstruction, code, record);
    }
    Status SendRxInstruction_MultiPackets(InstructionCode code, Bytes table) override {
        return Send(kTable, code, table);
    }
    Status SendRxInstruction_MultiPackets96(InstructionCode code, Bytes table) override {
        return Send(kTable, code, table);
    }
    Status PrepareStart() override { return Send(kPrepareStart); }
    Status SetTransferSize(std::uint16_t kilobytes) override {
        return Send(kTransferSize, {}, {}, kilobytes);
    }
    Status DownloadData(Bytes frame) override { return Result(peer_.instrument.LoadLevelFrame(frame)); }
    Status WriteSamples(Bytes samples) override { return Result(peer_.instrument.TakeSamples(samples)); }

    Status Close() override { return RC_Ok; }
    Status QueryBusInfo(BusInfo&) override { return RC_Ok; }
    Status SetRxTimeout(std::uint32_t) override { return RC_Ok; }
    Status SetTxTimeout(std::uint32_t) override { return RC_Ok; }

    Status Query(QueryRegister source, RegisterQueryReply& reply) override {
        std::optional answer = peer_.instrument.Execute({kQuery, source.number, source.words});
        // Damage can lose an answer as well as change it, and a lost one looks the same to the
        // caller as a refused query.
        if (!answer || !peer_.damage.Apply(*answer)) return RC_BusTransferFailed;
        std::ranges::copy(*answer, reply.begin());
        return RC_Ok;
    }

    Status QueryDeviceInfo(DeviceInfo& info) override {
        RegisterQueryReply reply{};
        VEXO_TRY(Query(Reg_DeviceInfo, reply));
        info = DecodeDeviceInfo(reply);
        return RC_Ok;
    }

    Status ReadDataPacket(const PacketFormat& format, MutableBytes& buffer) override {
        // A packet that damage drops was already taken out of packets_left, so the loop comes to
        // an end. With three left and the first two dropped, this read delivers the third and the
        // next one times out.
        while (std::optional packet = peer_.NextPacket(format.bytes_per_read)) {
            if (!peer_.damage.Apply(*packet)) continue;
            // The caller learns the packet's size from the narrowed span. The packet has to fit in
            // the buffer, because first() may not ask for more than is there.
            buffer = buffer.first(packet->size());
            std::ranges::copy(*packet, buffer.begin());
            return RC_Ok;
        }
        return RC_PacketTimeout;
    }

private:
    static Status Result(bool obeyed) { return obeyed ? RC_Ok : RC_BusTransferFailed; }

    Status Send(sim::Command::Kind kind, InstructionCode code = {}, Bytes data = {},
                std::uint32_t parameter = 0) {
        const sim::Command command{kind, static_cast<std::uint8_t>(code), parameter, sim::ToBytes(data)};
        return Result(peer_.instrument.Execute(command).has_value());
    }

    Peer& peer_;
};

// Answers each request as it is written, and makes frames as they are read.
class MemoryConnection final : public ByteLink {
public:
    explicit MemoryConnection(Peer& peer) : peer_(peer) {}

    Status Write(Bytes request, Deadline) override {
        const sim::Command command =
            sim::DecodeRequest({.request = WireReader(request).Get<std::uint32_t>(0),
                                .data = sim::ToBytes(request.subspan(sizeof(std::uint32_t)))});
        if (command.kind == kPacketRequest) {
            frames_left_ = command.parameter == 0 ? sim::kAlways : command.parameter;
            bytes_per_read_ = WireReader(command.data).Get<std::uint32_t>(0);
            // Frames belong to the run that was going when they were requested. SendFrame compares
            // this number and stops once the instrument has moved on to another run.
            run_number_ = peer_.instrument.RunNumber();
        } else {
            // These frames are made before the command is executed, so they still come from the
            // old run. With frames_ahead at 2, the reader meets two frames and then the reply.
            for (std::size_t frame = 0; frame < peer_.frames_ahead; ++frame) SendFrame();
            Send(sim::EncodeReply(peer_.instrument.Execute(command)));
        }
        return RC_Ok;
    }

    // A read gets all of its bytes or none: on a timeout, what has arrived stays queued for the
    // next read.
    Status Read(MutableBytes data, Deadline) override {
        if (!Await(data.size())) return RC_SocketTimeout;
        std::copy_n(under_way_.begin(), data.size(), data.begin());
        under_way_.erase(under_way_.begin(), under_way_.begin() + std::ssize(data));
        return RC_Ok;
    }

    bool AwaitInput(Deadline) override { return Await(1); }

    // A frame whose flag was damaged can read as an answer that nobody asked for.
    Bytes Arrived() const override { return under_way_; }

private:
    // A dropped frame adds no bytes, so the loop goes on to the next until there is enough or
    // SendFrame has no more to give.
    bool Await(std::size_t bytes) {
        while (under_way_.size() < bytes) {
            if (!SendFrame()) return false;
        }
        return true;
    }

    bool SendFrame() {
        if (frames_left_ == 0 || run_number_ != peer_.instrument.RunNumber()) return false;
        const std::optional packet = peer_.NextPacket(bytes_per_read_);
        if (!packet) return false;
        --frames_left_;
        Send(sim::EncodeFrame(RC_Ok, *packet, bytes_per_read_));
        return true;
    }

    void Send(sim::Bytes message) {
        if (peer_.damage.Apply(message)) under_way_.insert(under_way_.end(), message.begin(), message.end());
    }

    Peer& peer_;
    sim::Bytes under_way_;
    std::size_t frames_left_ = 0;
    std::uint32_t bytes_per_read_ = 0;
    std::uint64_t run_number_ = 0;
};

}  // namespace

// Only a packet that the instrument really gave is counted. Once the budget is used up, the
// instrument is not even asked.
std::optional<sim::Bytes> Peer::NextPacket(std::size_t bytes_per_read) {
    if (packets_left == 0) return std::nullopt;
    std::optional packet = instrument.NextPacket(bytes_per_read);
    if (!packet) return std::nullopt;
    --packets_left;
    return std::move(packet->bytes);
}

std::unique_ptr<Transport> DirectLink(Peer& peer) {
    return std::make_unique<DirectTransport>(peer);
}

std::unique_ptr<Transport> EthernetLink(Peer& peer) {
    // The connection ignores deadlines, so this limit does not make its reads or writes wait.
    return std::make_unique<EthBus>(std::make_unique<MemoryConnection>(peer), std::chrono::minutes(1));
}

}  // namespace vexo::fuzz
