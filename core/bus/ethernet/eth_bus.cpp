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

bool BeginsWithSync(Bytes packet) {
    return packet.size() >= sizeof kHeaderSync && WireReader(packet).Get<std::uint32_t>(0) == kHeaderSync;
}

// The one test of a head: whether a truthful instrument could send it, asked for packets of `asked_bytes`.
// Its first half needs the head alone: a failure comes with at most that many bytes after it, and a packet
// is no longer than that, with its header and trailer at least. The last packet of a counted acquisition
// may be shorter than the others. Nothing is sent before packets are asked for.
bool CountCouldBeSent(const EthFrameHead& head, std::size_t asked_bytes) {
    if (asked_bytes == 0 || head.packet_bytes > asked_bytes) return false;
    return FrameFailure(head) != RC_Ok || head.packet_bytes >= kPacketOverheadBytes;
}

// The whole test: that, and a packet that begins as every packet does. `packet` is what follows the head, as
// far as it is at hand.
bool CouldBeSent(const EthFrameHead& head, Bytes packet, std::size_t asked_bytes) {
    return CountCouldBeSent(head, asked_bytes) && (FrameFailure(head) != RC_Ok || BeginsWithSync(packet));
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

// Reads the next data frame, which comes as the packet's flag, status, header and packet. Any head that the
// test takes is a frame's, whatever its flag. A 0 followed by what no head counts begins an answer that
// nobody asked for, since packets are asked for with no answer: it is passed over. Any other head means
// that the link has lost its place in the stream.
Status EthBus::ReceiveFrame(MutableBytes& buffer) {
    const std::size_t asked_bytes = std::min<std::size_t>(asked_bytes_, buffer.size());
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
        const std::uint8_t flag = head_bytes[0];
        const EthFrameHead head = DecodeFrameHead(Bytes(head_bytes).subspan(kFlagBytes));
        if (CountCouldBeSent(head, asked_bytes)) {
            NoteFrameFlag(flag);
            return ReadPacket(head, asked_bytes, deadline, buffer);
        }
        if (flag != kNoMoreFrames) return GiveUp();
        VEXO_TRY(Skip(kAnswerBytes - head_bytes.size(), deadline));
        if (Deadline::clock::now() > wait) return NoteOutcome(RC_SocketTimeout);
    }
}

// The packet of a head whose count the test takes. One that does not begin as packets do was damaged on the
// way, and costs its read alone: the bytes were where the head put them.
Status EthBus::ReadPacket(const EthFrameHead& head, std::size_t asked_bytes, Deadline deadline,
                          MutableBytes& buffer) {
    if (const Status failure = FrameFailure(head); failure != RC_Ok) {
        VEXO_TRY(Skip(head.packet_bytes, deadline));
        return failure;
    }
    buffer = buffer.first(head.packet_bytes);
    VEXO_TRY(Read(buffer, deadline));
    return CouldBeSent(head, buffer, asked_bytes) ? RC_Ok : RC_PacketMismatch;
}

void EthBus::NoteFrameFlag(std::uint8_t flag) {
    if (flag == 0) {
        frame_flags_ = FrameFlags::kZeroSeen;
    } else if (frame_flags_ == FrameFlags::kNoneYet) {
        frame_flags_ = FrameFlags::kNonZeroOnly;
    }
}

// Whether the bytes after a 0 where an answer is owed could instead be a frame that was asked for: a frame
// may still come, frames on this link may begin with 0 as far as it knows, and the bytes hold a head that the
// test takes. `bytes` begins where a frame's status would.
bool EthBus::CouldBeAFrame(Bytes bytes) const {
    return requests_.FramesMayStillCome() && frame_flags_ != FrameFlags::kNonZeroOnly &&
           CouldBeSent(DecodeFrameHead(bytes), bytes.subspan(kStatusAndHeaderBytes), asked_bytes_);
}

// Takes what is already there before a command goes out, which cannot be the command's answer. A frame is set
// aside as inside an answer. An answer was sent unasked: taken for the command's, it would put every later
// answer one behind, and so it is passed over. What begins with 0 and could be a frame as well cannot be
// told apart, and the link gives up rather than take either for the other. An unasked answer that comes
// only after the command is out cannot be told from the command's own.
Status EthBus::TakeWhatArrivedFirst(Deadline deadline) {
    while (true) {
        if (link_->Arrived().empty()) link_->Gather();
        const Bytes arrived = link_->Arrived();
        if (arrived.empty()) return RC_Ok;
        if (arrived[0] != kNoMoreFrames) {
            VEXO_TRY(ReadFrameInReply(deadline));
            continue;
        }

        // A frame is at least its head long, and one that counts a packet has its sync word after that.
        std::array<std::uint8_t, kFlagStatusAndHeaderBytes + sizeof kHeaderSync> bytes;
        MutableBytes taken = MutableBytes(bytes).first(kFlagStatusAndHeaderBytes);
        VEXO_TRY(Read(taken, deadline));
        const EthFrameHead head = DecodeFrameHead(taken.subspan(kFlagBytes));
        if (CountCouldBeSent(head, asked_bytes_) && FrameFailure(head) == RC_Ok) {
            taken = bytes;
            VEXO_TRY(Read(taken.subspan(kFlagStatusAndHeaderBytes), deadline));
        }
        if (CouldBeAFrame(taken.subspan(kFlagBytes))) return GiveUp();
        VEXO_TRY(Skip(kAnswerBytes - taken.size(), deadline));
        if (Deadline::clock::now() > deadline) return NoteOutcome(RC_SocketTimeout);
    }
}

Status EthBus::Command(Bytes request) {
    VEXO_TRY(Exchange(request));
    return reply_.Result();
}

Status EthBus::Exchange(Bytes request) {
    const Deadline deadline = NewDeadline();
    VEXO_TRY(lost_);
    VEXO_TRY(TakeWhatArrivedFirst(deadline));
    VEXO_TRY(Write(request, deadline));
    return ReadReply(deadline);
}

// Inside an answer, a flag of 0 stands before the status block, and any other flag before a frame. A frame
// there carries a whole read, whatever its head counts. The status block is the answer unless it could as
// well be a frame of flag 0.
Status EthBus::ReadReply(Deadline deadline) {
    while (true) {
        std::array<std::uint8_t, kFlagBytes> more{};
        VEXO_TRY(Read(more, deadline));
        if (more[0] == kNoMoreFrames) {
            VEXO_TRY(Read(reply_.bytes, deadline));
            return CouldBeAFrame(reply_.bytes) ? GiveUp() : RC_Ok;
        }
        NoteFrameFlag(more[0]);
        VEXO_TRY(SetFrameAside(deadline));
    }
}

// Reads a frame whose flag, other than 0, comes first.
Status EthBus::ReadFrameInReply(Deadline deadline) {
    std::array<std::uint8_t, kFlagBytes> flag{};
    VEXO_TRY(Read(flag, deadline));
    NoteFrameFlag(flag[0]);
    return SetFrameAside(deadline);
}

// Reads a frame that comes ahead of an answer, from its status on, and keeps it for a later read if it is
// a stream's; a sweep's is dropped. A head that the test refuses means that the link has lost its place.
Status EthBus::SetFrameAside(Deadline deadline) {
    // Frames that never stop coming never make a read wait.
    if (Deadline::clock::now() > deadline) return NoteOutcome(RC_SocketTimeout);
    std::array<std::uint8_t, kStatusAndHeaderBytes> head_bytes;
    VEXO_TRY(Read(head_bytes, deadline));
    const EthFrameHead head = DecodeFrameHead(head_bytes);
    if (!CountCouldBeSent(head, asked_bytes_)) return GiveUp();
    EthDataFrame frame{.head = head, .interrupted = requests_.Interrupted()};

    // That the instrument had nothing to send a while ago is of no use to a later read.
    const bool kept = requests_.KeepsFrames() && head.status != RC_PacketTimeout;
    MutableBytes payload;
    if (kept) {
        frame.payload.resize(asked_bytes_);
        payload = frame.payload;
    } else {
        payload = MutableBytes(reply_.bytes).first(std::min(reply_.bytes.size(), std::size_t{asked_bytes_}));
    }
    VEXO_TRY(Read(payload, deadline));
    if (!CouldBeSent(head, payload, asked_bytes_)) return GiveUp();

    if (!kept) {
        requests_.NoteSkippedFrame();
        if (FrameFailure(head) == RC_Ok) ++dropped_packets_;
        return Skip(asked_bytes_ - payload.size(), deadline);
    }
    if (!queue_.Push(std::move(frame))) requests_.NoteSkippedFrame();
    return RC_Ok;
}

Status EthBus::Write(Bytes request, Deadline deadline) {
    VEXO_TRY(lost_);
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
