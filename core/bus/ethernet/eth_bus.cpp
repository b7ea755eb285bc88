#include "core/bus/ethernet/eth_bus.hpp"

namespace vexo {
namespace {

constexpr std::uint16_t kNoParameter = 0;

// The failure that a frame reports in place of a packet. With any other status it holds one.
Status FrameFailure(const EthFrameHead& head) {
    const bool failed =
        head.status == RC_PacketTimeout || head.status == RC_Failed || IsSocketCode(head.status);
    return failed ? head.status : RC_Ok;
}

// Whether a truthful instrument could send this head in answer to a request for packets of `asked_bytes`:
// a failure with at most that many bytes after it, or a packet of no more than that, with its header and
// trailer. The last packet of a counted acquisition may be shorter than the others.
bool CouldBeSent(const EthFrameHead& head, std::size_t asked_bytes) {
    if (head.packet_bytes > asked_bytes) return false;
    return FrameFailure(head) != RC_Ok || head.packet_bytes >= kPacketOverheadBytes;
}

bool BeginsWithSync(Bytes packet) {
    return packet.size() >= sizeof kHeaderSync && WireReader(packet).Get<std::uint32_t>(0) == kHeaderSync;
}

// Whether a status block holds what a frame of `asked_bytes` begins with: its count, and a failure or the
// sync word of the packet. An answer is built in whatever buffer the instrument likes, so an answer can hold
// one too; but on a link whose frames have a flag of 0, it may as well be a frame that came ahead of it.
bool LooksLikeAFrame(Bytes block, std::size_t asked_bytes) {
    const EthFrameHead head = DecodeFrameHead(block);
    return asked_bytes != 0 && head.packet_bytes == asked_bytes &&
           (FrameFailure(head) != RC_Ok || BeginsWithSync(block.subspan(kPacketOffset)));
}

// Cuts `buffer` down to the frame's packet, of which `available` bytes are at hand.
Status AcceptFrame(const EthFrameHead& head, std::size_t available, MutableBytes& buffer) {
    VEXO_TRY(FrameFailure(head));
    if (head.packet_bytes > std::min(available, buffer.size())) return RC_PacketMismatch;
    buffer = buffer.first(head.packet_bytes);
    return RC_Ok;
}

}  // namespace

Status EthBus::Open() {
    return Command(request_.Build(EthOp_Open));
}

Status EthBus::Close() {
    // The host should not wait a second time for an instrument that has just kept it waiting.
    if (silent_) return RC_SocketTimeout;
    ResetPacketRequests();
    return Command(request_.Build(EthOp_Close));
}

Status EthBus::SendRxInstruction(InstructionCode code, std::uint16_t parameter,
                                 const RxHardwareConfig& record) {
    requests_.NoteRecord(record.output_kind);
    return Command(request_.Build(EthOp_SendRxInstruction, code, parameter, Encode(record)));
}

Status EthBus::SendTxInstruction(InstructionCode code, Bytes record) {
    return Command(request_.Build(EthOp_SendTxInstruction, code, kNoParameter, record));
}

Status EthBus::SendRxInstruction_MultiPackets(InstructionCode code, Bytes table) {
    const auto size = static_cast<std::uint16_t>(table.size());
    return Command(request_.Build(EthOp_SendRxInstruction_MultiPackets, size, code, kNoParameter, table));
}

Status EthBus::SendRxInstruction_MultiPackets96(InstructionCode code, Bytes table) {
    const auto size = static_cast<std::uint32_t>(table.size());
    return Command(request_.Build(EthOp_SendRxInstruction_MultiPackets96, code, size, table));
}

Status EthBus::DownloadData(Bytes frame) {
    return Command(request_.Build(EthOp_DownloadData, static_cast<std::uint32_t>(frame.size()), frame));
}

Status EthBus::Query(QueryRegister source, RegisterQueryReply& reply) {
    VEXO_TRY(Exchange(request_.Build(EthOp_Query, source.number, source.words)));
    WireReader{reply_.Data()}(0, reply);
    return reply_.Result();
}

Status EthBus::QueryDeviceInfo(DeviceInfo& info) {
    VEXO_TRY(Exchange(request_.Build(EthOp_QueryDeviceInfo)));
    info = DecodeDeviceInfo(reply_.Data());
    return reply_.Result();
}

Status EthBus::QueryBusInfo(BusInfo& info) {
    VEXO_TRY(Exchange(request_.Build(EthOp_QueryBusInfo)));
    info = reply_.AsBusInfo();
    return reply_.Result();
}

Status EthBus::PrepareStart() {
    return Command(request_.Build(EthOp_PrepareStart));
}

Status EthBus::SetTransferSize(std::uint16_t kilobytes) {
    return SocketCodeOr(Command(request_.Build(EthOp_SetTransferSize, kilobytes)), RC_DeviceNotReady);
}

Status EthBus::SetRxTimeout(std::uint32_t milliseconds) {
    return Command(request_.Build(EthOp_SetRxTimeout, milliseconds));
}

Status EthBus::SetTxTimeout(std::uint32_t milliseconds) {
    return Command(request_.Build(EthOp_SetTxTimeout, milliseconds));
}

Status EthBus::SetIPAddr(std::int32_t mode, std::span<const std::uint32_t> settings) {
    const Bytes bytes(reinterpret_cast<const std::uint8_t*>(settings.data()), settings.size_bytes());
    return Command(request_.Build(EthOp_SetIPAddr, mode, bytes));
}

Status EthBus::RestartNetwork() {
    return Write(request_.Build(EthOp_RestartNetwork), NewDeadline());
}

Status EthBus::Reboot() {
    return Write(request_.Build(EthOp_Reboot), NewDeadline());
}

void EthBus::ResetPacketRequests() {
    requests_.Reset();
    queue_ = {};
}

Status EthBus::ReadDataPacket(const PacketFormat& format, MutableBytes& buffer) {
    VEXO_TRY(lost_);
    if (!queue_.Empty() && queue_.Oldest().interrupted) {
        requests_.NoteInterruptedFrame(queue_.Size() - 1);
    } else if (const std::optional<EthPacketRequest> request = requests_.BeforeRead()) {
        asked_bytes_ = format.bytes_per_read;
        VEXO_TRY(Write(request_.Build(format, *request), NewDeadline()));
    }
    return queue_.Empty() ? ReceiveFrame(buffer) : TakeQueuedFrame(buffer);
}

Status EthBus::TakeQueuedFrame(MutableBytes& buffer) {
    const EthDataFrame frame = queue_.Pop();
    VEXO_TRY(AcceptFrame(frame.head, frame.payload.size(), buffer));
    std::copy_n(frame.payload.begin(), buffer.size(), buffer.begin());
    return RC_Ok;
}

Status EthBus::ReceiveFrame(MutableBytes& buffer) {
    EthFrameHead head;
    VEXO_TRY(AwaitFrame(head));
    // A head that no instrument would send means that the link has lost its place in the stream.
    if (!CouldBeSent(head, std::min<std::size_t>(asked_bytes_, buffer.size()))) return GiveUp();

    const Deadline deadline = NewDeadline();
    if (const Status failure = FrameFailure(head); failure != RC_Ok) {
        VEXO_TRY(Skip(head.packet_bytes, deadline));
        return failure;
    }
    buffer = buffer.first(head.packet_bytes);
    return Read(buffer, deadline);
}

// Reads the head of the next data frame, which comes as the packet's flag, status and header. Every head
// is taken for a frame's, whatever its flag, except that on a link whose frames have a flag other than 0,
// one of 0 begins an answer: packets are asked for with no answer, so nobody asked for that one.
Status EthBus::AwaitFrame(EthFrameHead& head) {
    const Deadline wait = NewDeadline();
    while (true) {
        // Silence before a frame does the link no harm: the instrument may be waiting for a trigger.
        if (!link_->AwaitInput(wait)) {
            silent_ = true;
            requests_.NoteNoAnswer();
            return RC_SocketTimeout;
        }
        const Deadline deadline = NewDeadline();
        std::array<std::uint8_t, kFlagStatusAndHeaderBytes> head_bytes;
        VEXO_TRY(Read(head_bytes, deadline));
        head = DecodeFrameHead(Bytes(head_bytes).subspan(kFlagBytes));
        if (head_bytes[0] != kAnswerFlag) {
            frame_flag_ = FrameFlag::kNonZero;
            return RC_Ok;
        }
        if (frame_flag_ != FrameFlag::kNonZero) {
            frame_flag_ = FrameFlag::kZero;
            return RC_Ok;
        }
        VEXO_TRY(Skip(kAnswerBytes - head_bytes.size(), deadline));
        if (Deadline::clock::now() > wait) return NoteOutcome(RC_SocketTimeout);
    }
}

// An answer comes only after its request, so one that is here before a request goes out was sent unasked.
// Taken for that request's answer, it would put every later answer one behind. A request for packets looks
// only at what has been received already, since a system call for each would slow a counted stream down.
// An unasked answer that comes only after the next request is out cannot be told from that request's own.
//
// Where frames have a flag of 0, what is here may as well be a frame that was asked for ahead. A packet read
// takes it for one. A command cannot tell, and rather than take either for its answer, gives up the link.
Status EthBus::PassOverUnaskedAnswers(Deadline deadline, Lookout lookout) {
    while (true) {
        if (lookout == Lookout::kSystem && link_->Arrived().empty()) link_->Gather();
        const Bytes arrived = link_->Arrived();
        if (arrived.empty() || arrived[0] != kAnswerFlag) return RC_Ok;
        if (frame_flag_ == FrameFlag::kZero) return lookout == Lookout::kArrived ? RC_Ok : GiveUp();
        VEXO_TRY(Skip(kAnswerBytes, deadline));
        if (Deadline::clock::now() > deadline) return NoteOutcome(RC_SocketTimeout);
    }
}

Status EthBus::Command(Bytes request) {
    VEXO_TRY(Exchange(request));
    return reply_.Result();
}

Status EthBus::Exchange(Bytes request) {
    const Deadline deadline = NewDeadline();
    VEXO_TRY(Write(request, deadline, Lookout::kSystem));
    return ReadReply(deadline);
}

// Inside an answer, a flag of 0 stands before the status block, whatever the block holds, and any other
// flag before a frame.
Status EthBus::ReadReply(Deadline deadline) {
    while (true) {
        std::array<std::uint8_t, kFlagBytes> more{};
        VEXO_TRY(Read(more, deadline));
        if (more[0] == kAnswerFlag) {
            VEXO_TRY(Read(reply_.bytes, deadline));
            const bool doubtful =
                frame_flag_ == FrameFlag::kZero && LooksLikeAFrame(reply_.bytes, asked_bytes_);
            return doubtful ? GiveUp() : RC_Ok;
        }
        // Frames come only after packets were asked for.
        if (asked_bytes_ == 0) return GiveUp();
        std::array<std::uint8_t, kStatusAndHeaderBytes> head;
        VEXO_TRY(Read(head, deadline));
        VEXO_TRY(SetFrameAside(DecodeFrameHead(head), deadline));
        // Frames that never stop coming never make a read wait.
        if (Deadline::clock::now() > deadline) return NoteOutcome(RC_SocketTimeout);
    }
}

// Ahead of an answer, every frame has the full size that was asked for, whatever its head says.
Status EthBus::SetFrameAside(const EthFrameHead& head, Deadline deadline) {
    EthDataFrame frame{.head = head, .interrupted = requests_.Interrupted()};

    // That the instrument had nothing to send a while ago is of no use to a later read.
    if (!requests_.KeepsFrames() || frame.head.status == RC_PacketTimeout) {
        requests_.NoteSkippedFrame();
        if (FrameFailure(frame.head) == RC_Ok) ++dropped_packets_;
        return Skip(asked_bytes_, deadline);
    }
    frame.payload.resize(asked_bytes_);
    VEXO_TRY(Read(frame.payload, deadline));
    if (!queue_.Push(std::move(frame))) requests_.NoteSkippedFrame();
    return RC_Ok;
}

Status EthBus::Write(Bytes request, Deadline deadline, Lookout lookout) {
    VEXO_TRY(lost_);
    VEXO_TRY(PassOverUnaskedAnswers(deadline, lookout));
    return NoteOutcome(link_->Write(request, deadline));
}

Status EthBus::Read(MutableBytes data, Deadline deadline) {
    VEXO_TRY(lost_);
    return NoteOutcome(link_->Read(data, deadline));
}

Status EthBus::Skip(std::size_t count, Deadline deadline) {
    const MutableBytes unused = reply_.bytes;
    for (; count > unused.size(); count -= unused.size()) VEXO_TRY(Read(unused, deadline));
    return Read(unused.first(count), deadline);
}

Status EthBus::NoteOutcome(Status status) {
    silent_ = false;
    lost_ = status;
    return status;
}

Status EthBus::GiveUp() {
    return NoteOutcome(RC_SocketTimeout);
}

}  // namespace vexo
