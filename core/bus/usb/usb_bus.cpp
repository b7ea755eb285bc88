/*
 * Turns each instrument call into control or bulk transfers on one owned UsbDevice. Instructions
 * and table pieces are packed into zero-filled frames with a three-byte header, and go out as
 * control writes that report only whether the transfer worked. Register queries are a write
 * followed by a read, repeated while the reply is short, and device information and the ready
 * check are built on them. Samples and data packets skip the framing and use the bulk endpoints,
 * with the timeouts last set here.
 */
#include "core/bus/usb/usb_bus.hpp"

#include <tuple>

#include "support/clock.hpp"
#include "support/numeric.hpp"

namespace vexo {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kHalfFrameBytes = 100;
// What a 200-byte frame has left after the code in byte 0 and the 16-bit number in bytes 1 and 2.
constexpr std::size_t kTableFrameBytes = 197;
constexpr std::size_t kTableFrame96Bytes = 96;

// An instruction with its parameter and record, or a piece of a table with its number.
UsbFrame InstructionFrame(InstructionCode code, std::uint16_t parameter, Bytes contents) {
    // Zero-filled, so contents shorter than 197 bytes leave zeros behind them: a 184-byte receiver
    // record ends at byte 186, and bytes 187 to 199 stay 0.
    UsbFrame frame{};
    const WireWriter field(frame);
    field(0, code);
    field(1, parameter);
    field.Copy(3, contents);
    return frame;
}

// Unlike the long table frame, this one has a one-byte number and states the length of its piece,
// since the last piece may be shorter than 96 bytes. Header and a full piece take 99 of the 100
// bytes.
auto TableFrame96(InstructionCode code, std::uint8_t number, Bytes piece) {
    std::array<std::uint8_t, kHalfFrameBytes> frame{};
    const WireWriter field(frame);
    field(0, code);
    field(1, number);
    field(2, static_cast<std::uint8_t>(piece.size()));
    field.Copy(3, piece);
    return frame;
}

UsbFrame RegisterQueryFrame(QueryRegister source) {
    UsbFrame frame{};
    const WireWriter field(frame);
    field(0, InstructionCode::Device_QueryRegisters);
    field(1, source.words);
    field(2, source.number);
    return frame;
}

using BusInfoReply = std::array<std::uint8_t, 16>;

BusInfo DecodeBusInfo(const BusInfoReply& reply) {
    const WireReader field(reply);
    return {.speed = field.Get<std::uint8_t>(0), .version = field.Get<std::uint32_t>(12)};
}

Status WriteInstructionBytes(UsbDevice& device, Bytes bytes) {
    return device.ControlWrite(UsbReq_InstructionWrite, 0, 0, bytes);
}

}  // namespace

Status WriteFrame(UsbDevice& device, const UsbFrame& frame) {
    // The second half goes out even if the first failed, so that the instrument's count stays even.
    const Status first = WriteInstructionBytes(device, Chunk(frame, 0, kHalfFrameBytes));
    const Status second = WriteInstructionBytes(device, Chunk(frame, 1, kHalfFrameBytes));
    // The earlier failure wins, and a success means that both halves went out.
    return first != RC_Ok ? first : second;
}

Status UsbBus::SendRxInstruction(InstructionCode code, std::uint16_t parameter,
                                 const RxHardwareConfig& record) {
    return WriteFrame(*device_, InstructionFrame(code, parameter, Encode(record)));
}

Status UsbBus::SendTxInstruction(InstructionCode code, Bytes record) {
    return WriteFrame(*device_, InstructionFrame(code, 0, record));
}

Status UsbBus::SendTxInstruction_VNA(InstructionCode code, Bytes record) {
    return SendTxInstruction(code, record);
}

Status UsbBus::SendRxInstruction_MultiPackets(InstructionCode code, Bytes table) {
    // A table of 400 bytes goes out as pieces 0, 1 and 2 with 197, 197 and 6 bytes. An empty table
    // sends nothing and succeeds. A failure ends the loop with the earlier pieces already
    // delivered.
    for (std::size_t i = 0; i < DivideRoundingUp(table.size(), kTableFrameBytes); ++i) {
        const auto number = static_cast<std::uint16_t>(i);
        VEXO_TRY(WriteFrame(*device_, InstructionFrame(code, number, Chunk(table, i, kTableFrameBytes))));
        Sleep(500us);
    }
    return RC_Ok;
}

Status UsbBus::SendRxInstruction_MultiPackets96(InstructionCode code, Bytes table) {
    for (std::size_t i = 0; i < DivideRoundingUp(table.size(), kTableFrame96Bytes); ++i) {
        // The instrument wants two writes for every frame, and acts on the second.
        const auto frame =
            TableFrame96(code, static_cast<std::uint8_t>(i), Chunk(table, i, kTableFrame96Bytes));
        // The result is dropped because only the second write decides whether the piece counts as
        // sent.
        std::ignore = WriteInstructionBytes(*device_, frame);
        VEXO_TRY(WriteInstructionBytes(*device_, frame));
    }
    return RC_Ok;
}

Status UsbBus::DownloadData(Bytes frame) {
    // Sent as it stands in a single control write, without header, padding or halving, so the
    // caller must supply a complete frame.
    return WriteInstructionBytes(*device_, frame);
}

Status UsbBus::WriteSamples(Bytes samples) {
    return device_->BulkWrite(samples);
}

Status UsbBus::Query(QueryRegister source, RegisterQueryReply& reply) {
    constexpr int kAttempts = 10;
    constexpr std::uint16_t kControllerWaitMs = 2000;
    constexpr std::uint16_t kReplyBytes = sizeof reply;

    // Collected apart from `reply`, which keeps its old contents if the query fails.
    RegisterQueryReply answer{};
    std::size_t received = 0;
    // Only a short reply is tried again, with the whole query sent anew. A failed transfer returns
    // at once. Ten short replies cost nine pauses, 270 ms, on top of the transfers.
    for (int attempt = 0; attempt < kAttempts && received < kReplyBytes; ++attempt) {
        if (attempt > 0) Sleep(30ms);
        // Cleared each time, so that a shorter reply is followed by zeros and not by the tail of
        // an earlier attempt.
        answer = {};
        VEXO_TRY(device_->ControlWrite(UsbReq_PassThroughWrite, kControllerWaitMs, kReplyBytes,
                                       RegisterQueryFrame(source)));
        VEXO_TRY(device_->ControlRead(UsbReq_ReadResponse, kReplyBytes, 1, answer, &received));
    }
    // A single byte is the controller saying that no answer came. Any other short reply stands.
    if (received == 1) return RC_BusTransferFailed;
    reply = answer;
    return RC_Ok;
}

Status UsbBus::QueryDeviceInfo(DeviceInfo& info) {
    RegisterQueryReply reply{};
    VEXO_TRY(Query(Reg_DeviceInfo, reply));
    info = DecodeDeviceInfo(reply);
    return RC_Ok;
}

Status UsbBus::QueryBusInfo(BusInfo& info) {
    BusInfoReply reply{};
    const Status status = device_->ControlRead(UsbReq_ReadBusInfo, sizeof reply, 0, reply);
    // Decoded even after a failed read, when the buffer may still be all zeros, so `info` means
    // something only if the status is RC_Ok.
    info = DecodeBusInfo(reply);
    return status;
}

// A request that the controller itself carries out. What it answers means nothing to us.
Status UsbBus::Command(UsbRequest request, std::uint16_t value) {
    // The answer is thrown away but must exist: ControlRead counts a transfer of no bytes as a
    // failure.
    std::array<std::uint8_t, 11> answer{};
    return device_->ControlRead(request, value, 0, answer);
}

Status UsbBus::PrepareStart() {
    return Command(UsbReq_PrepareStart, 0);
}

Status UsbBus::SetTransferSize(std::uint16_t kilobytes) {
    RegisterQueryReply reply{};
    // The order matters: reception is stopped first, with an all-zero record, and only then is the
    // status register asked whether the instrument is ready. A failure of any of the three steps
    // gives the same code, and the size is left alone.
    if (SendRxInstruction(InstructionCode::Device_StopRx, 0, {}) != RC_Ok ||
        Query(Reg_Status, reply) != RC_Ok || !DecodeStatusRegister(reply).ready) {
        return RC_DeviceNotReady;
    }
    VEXO_TRY(Command(UsbReq_SetTransferSize, kilobytes));
    return device_->Reset();
}

Status UsbBus::SetRxTimeout(std::uint32_t milliseconds) {
    // Read afresh at each bulk transfer, so it applies from the next one on. A 0 ends up as 1 ms.
    device_->Timeouts().bulk_in_ms = milliseconds;
    return RC_Ok;
}

Status UsbBus::SetTxTimeout(std::uint32_t milliseconds) {
    device_->Timeouts().bulk_out_ms = milliseconds;
    return RC_Ok;
}

Status UsbBus::ReadDataPacket(const PacketFormat&, MutableBytes& buffer) {
    // The format is not needed here, because the length of `buffer` already says how much to ask
    // for.
    return device_->BulkRead(buffer);
}

}  // namespace vexo
