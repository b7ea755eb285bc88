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

constexpr std::size_t kSyncBytes = sizeof kHeaderSync;

bool BeginsWithSync(Bytes packet) {
    return WireReader(packet).Get<std::uint32_t>(0) == kHeaderSync;
}

// What is read next after a flag of 0.
enum class Owed {
    kFrame,   // a packet was asked for
    kAnswer,  // a request other than for packets is out
};

enum class AfterZeroFlag { kFrame, kAnswer, kFrameIfSync };

// A flag of 0 stands before an answer, and may stand before a data frame too: the flag of a frame that
// answers a request for packets has no agreed value. So the head that follows it is taken for a frame's
// only if it is that of the packet asked for, `asked` bytes long: one that counts that many bytes, or, where
// a packet is read and a shorter one may come, one whose status stands for no packet or whose packet begins
// with the header sync, which is the last thing to look at. Inside an answer every frame carries a whole
// read.
AfterZeroFlag AfterZeroFlagComes(const EthFrameHead& head, std::size_t asked, Owed owed) {
    if (head.packet_bytes == asked && asked != 0) return AfterZeroFlag::kFrame;
    if (owed == Owed::kAnswer || head.packet_bytes > asked) return AfterZeroFlag::kAnswer;
    if (FrameFailure(head) != RC_Ok) return AfterZeroFlag::kFrame;
    return head.packet_bytes >= kSyncBytes ? AfterZeroFlag::kFrameIfSync : AfterZeroFlag::kAnswer;
}

// Whether `arrived` begins with an answer, as far as it tells.
bool BeginsWithAnswer(Bytes arrived, std::size_t asked, Owed owed) {
    constexpr std::size_t kHead = 1 + kFrameHeadBytes;
    if (arrived.size() < kHead || arrived[0] != kAnswerFlag) return false;
    switch (AfterZeroFlagComes(DecodeFrameHead(arrived.subspan(1)), asked, owed)) {
        case AfterZeroFlag::kFrame: return false;
        case AfterZeroFlag::kAnswer: return true;
        case AfterZeroFlag::kFrameIfSync:
            return arrived.size() >= kHead + kSyncBytes && !BeginsWithSync(arrived.subspan(kHead));
    }
    return false;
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
        requested_bytes_ = format.bytes_per_read;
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
    std::size_t taken = 0;
    VEXO_TRY(AwaitFrame(buffer, head, taken));
    const Deadline deadline = NewDeadline();
    const Status status = AcceptFrame(head, head.packet_bytes, buffer);
    if (status == RC_Ok) return Read(buffer.subspan(taken), deadline);

    // Passing over the rest keeps the link usable. If the count was false, that fails and the link is lost.
    if (head.packet_bytes > kMaxPacketBytes) lost_ = RC_SocketTimeout;
    const Status skipped = Skip(head.packet_bytes - taken, deadline);
    return status == RC_PacketMismatch || skipped == RC_Ok ? status : skipped;
}

// Reads as far as the packet of the next data frame, and its head into `head`. Telling a frame from an
// answer can take the first bytes of the packet too: they go to the start of `buffer`, and `taken` counts
// them.
Status EthBus::AwaitFrame(MutableBytes buffer, EthFrameHead& head, std::size_t& taken) {
    const Deadline wait = NewDeadline();
    while (true) {
        // Silence before a frame does the link no harm: the instrument may be waiting for a trigger.
        if (!link_->AwaitInput(wait)) {
            silent_ = true;
            requests_.NoteNoAnswer();
            return RC_SocketTimeout;
        }
        const Deadline deadline = NewDeadline();
        EthPacketHeadBytes head_bytes;
        VEXO_TRY(Read(head_bytes, deadline));
        head = DecodeFrameHead(Bytes(head_bytes).subspan(1));
        taken = 0;
        if (head_bytes[0] != kAnswerFlag) return RC_Ok;

        const AfterZeroFlag after = AfterZeroFlagComes(head, buffer.size(), Owed::kFrame);
        if (after == AfterZeroFlag::kFrame) return RC_Ok;
        if (after == AfterZeroFlag::kFrameIfSync) {
            taken = kSyncBytes;
            VEXO_TRY(Read(buffer.first(taken), deadline));
            if (BeginsWithSync(buffer)) return RC_Ok;
        }
        // Packets are asked for with no answer, so nobody asked for this one.
        VEXO_TRY(Skip(kAnswerBytes - head_bytes.size() - taken, deadline));
        if (Deadline::clock::now() > wait) return NoteOutcome(RC_SocketTimeout);
    }
}

// An answer comes only after its request, so one that is here before a request goes out was sent unasked.
// Taken for that request's answer, it would put every later answer one behind. A request for packets looks
// only at what has been received already, since a system call for each would slow a counted stream down;
// an answer found where a frame should be is passed over too. An unasked answer that comes only after the
// next request is out cannot be told from that request's own, nor can one of which too little has come to
// tell it from a frame.
Status EthBus::PassOverUnaskedAnswers(Deadline deadline, Lookout lookout) {
    // What comes next is read as the answer to a command, or as a frame.
    const Owed next = lookout == Lookout::kSystem ? Owed::kAnswer : Owed::kFrame;
    while (true) {
        if (lookout == Lookout::kSystem && link_->Arrived().size() < kEnoughToTell) link_->Gather();
        if (!BeginsWithAnswer(link_->Arrived(), requested_bytes_, next)) return RC_Ok;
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

Status EthBus::ReadReply(Deadline deadline) {
    const MutableBytes block = reply_.bytes;
    while (true) {
        std::array<std::uint8_t, 1> more{};
        VEXO_TRY(Read(more, deadline));
        // A frame's head or the start of the status block.
        VEXO_TRY(Read(block.first(kFrameHeadBytes), deadline));
        const EthFrameHead head = DecodeFrameHead(block);
        if (more[0] == kAnswerFlag &&
            AfterZeroFlagComes(head, requested_bytes_, Owed::kAnswer) != AfterZeroFlag::kFrame) {
            return Read(block.subspan(kFrameHeadBytes), deadline);
        }
        VEXO_TRY(SetFrameAside(head, deadline));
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
        return Skip(requested_bytes_, deadline);
    }
    frame.payload.resize(requested_bytes_);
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

}  // namespace vexo
