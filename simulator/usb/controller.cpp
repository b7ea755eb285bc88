/*
 * Turns a host's USB transfers into instrument commands, and answers nothing when a check throws
 * or the instrument refuses. Instruction writes may span several transfers, so halves, repeated
 * blocks and growing tables wait in members until they are whole. Any other transfer first settles
 * what is waiting, so that commands run in the order in which the host sent them. A pass-through
 * write leaves its answer for one later read. Once Lose has been called, the checks still apply,
 * but nothing more is logged as the host's fault.
 */
#include "simulator/usb/controller.hpp"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "simulator/protocol.hpp"
#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

constexpr std::size_t kWriteBytes = 100;
constexpr std::size_t kFrameBytes = 200;
constexpr std::size_t kCommandHeadBytes = 3;
constexpr std::size_t kBlockBytes = 96;
constexpr std::size_t kBlockIndexModulus = 256;
constexpr std::uint16_t kQueryTimeoutMs = 2000;
constexpr std::size_t kBusInfoBytes = 16;
constexpr std::size_t kAcknowledgementBytes = 11;

// A caller that passes one of the transfer's own fields leaves that field unchecked.
void RequireSetup(const Transfer& transfer, Transfer::Kind kind, std::size_t value, std::size_t index,
                  std::size_t length) {
    Require(transfer.kind == kind && transfer.value == value && transfer.index == index &&
                transfer.length == length,
            "a control request has the wrong direction, value, index or length");
}

std::optional<Bytes> AnswerIf(bool accepted, std::size_t length = 0) {
    return accepted ? std::optional(Bytes(length)) : std::nullopt;
}

Bytes BusInfo() {
    Bytes info(kBusInfoBytes);
    Put(info, 0, kBusSpeed);
    Put(info, 12, kBusVersion);
    return info;
}

Command DecodeQuery(ByteView frame) {
    RequireZeros(frame.subspan(kCommandHeadBytes), "a query is not padded with zeros");
    return {Command::Kind::kQuery, frame[2], frame[1]};
}

}  // namespace

std::optional<Bytes> UsbController::Handle(const Transfer& transfer) {
    try {
        return Dispatch(transfer);
    } catch (const std::exception& error) {
        Blame(error.what());
        return std::nullopt;
    }
}

void UsbController::Lose(const Transfer& transfer) {
    transfer_lost_ = true;
    // Works out which half went missing, before the held half is dropped. If no half was held or
    // lost before, this was a first half, and its partner must be ignored when it comes. Otherwise
    // the frame is over and the next write starts afresh. The size is tested before data[0] is
    // read.
    first_half_lost_ = !first_half_lost_ && first_half_.empty() && transfer.data.size() == kWriteBytes &&
                       !IsBlockTable(transfer.data[0]);
    first_half_.clear();
}

void UsbController::Blame(const char* what) {
    if (!transfer_lost_) instrument_.Log().AddViolation(std::string("USB: ") + what);
}

std::optional<Bytes> UsbController::Dispatch(const Transfer& transfer) {
    using enum Transfer::Kind;
    // Whatever comes next clears the flag, so a missing reset is blamed once and that transfer is
    // still carried out.
    if (std::exchange(reset_due_, false) && transfer.kind != kUsbReset) {
        Blame("no reset followed the change of transfer size");
    }
    if (transfer.kind != kControlOut || transfer.request != kInstructionWrite) FinishWrites();

    switch (transfer.kind) {
        case kUsbReset: return instrument_.Execute({Command::Kind::kUsbReset});
        case kBulkIn: return Bytes{};
        case kBulkOut: return AnswerIf(instrument_.TakeSamples(transfer.data));
        default: return Control(transfer);
    }
}

std::optional<Bytes> UsbController::Control(const Transfer& transfer) {
    using enum Transfer::Kind;
    switch (transfer.request) {
        case kInstructionWrite:
            RequireSetup(transfer, kControlOut, 0, 0, transfer.length);
            return AnswerIf(Write(transfer.data));
        case kPassThroughWrite: response_ = PassThrough(transfer); return AnswerIf(response_.has_value());
        case kReadResponse:
            Require(response_.has_value(), "a response is read without a query");
            RequireSetup(transfer, kControlIn, response_->size(), 1, response_->size());
            // Cut only after the setup check, because the host must ask for the full length. A
            // failed check keeps the response for another try, whereas a good read uses it up.
            response_->resize(std::min(response_->size(), instrument_.Faults().TakeQueryReplyLimit()));
            return std::exchange(response_, std::nullopt);
        case kReadAck: {
            const Bytes answer = instrument_.WithLoaders(std::mem_fn(&Loaders::Acknowledgement));
            RequireSetup(transfer, kControlIn, answer.size(), 0, answer.size());
            return answer;
        }
        case kReadBusInfo:
            RequireSetup(transfer, kControlIn, kBusInfoBytes, 0, kBusInfoBytes);
            instrument_.Execute({Command::Kind::kBusInfo});
            return BusInfo();
        case kSetTransferSize:
            RequireSetup(transfer, kControlIn, transfer.value, 0, kAcknowledgementBytes);
            return SetTransferSize(transfer.value);
        case kPrepareStart:
            RequireSetup(transfer, kControlIn, 0, 0, kAcknowledgementBytes);
            return AnswerIf(instrument_.Execute({Command::Kind::kPrepareStart}).has_value(), transfer.length);
        default: throw Violation("there is no control request " + std::to_string(transfer.request));
    }
}

// The value is how long to wait for the answer, and the index how long that answer is.
std::optional<Bytes> UsbController::PassThrough(const Transfer& transfer) {
    using enum Transfer::Kind;
    // Dropped first, so that a request that fails below leaves no older answer to read.
    response_.reset();
    RequireSetup(transfer, kControlOut, transfer.value, transfer.index, kFrameBytes);
    if (transfer.data[0] == kQueryRegisters) {
        RequireSetup(transfer, kControlOut, kQueryTimeoutMs, kRegisterReplyBytes, kFrameBytes);
        return instrument_.Execute(DecodeQuery(transfer.data));
    }
    const Bytes answer = instrument_.WithLoaders(
        [&](Loaders& loaders) { return loaders.TakePassThrough(transfer.data, transfer.value); });
    // The right index is the answer's length, known only after the loaders have run.
    RequireSetup(transfer, kControlOut, transfer.value, answer.size(), kFrameBytes);
    return answer;
}

std::optional<Bytes> UsbController::SetTransferSize(std::uint16_t kb) {
    Require(!instrument_.CurrentSettings().receiving, "the transfer size is changed while receiving");
    reset_due_ = instrument_.Execute({Command::Kind::kTransferSize, 0, kb}).has_value();
    return AnswerIf(reset_due_, kAcknowledgementBytes);
}

// A write is a level frame, a frame of a block table, or one half of any other frame.
bool UsbController::Write(ByteView data) {
    Require(data.size() == kWriteBytes || data.size() == kLevelFrameBytes, "a write has the wrong length");
    if (data.size() == kLevelFrameBytes) {
        FinishWrites();
        return instrument_.LoadLevelFrame(data);
    }
    // The partner of a lost first half is swallowed as if accepted.
    if (std::exchange(first_half_lost_, false)) return true;
    // This must come before the look at data[0], which in a second half is no code and could pass
    // for a block table's.
    if (!first_half_.empty()) {
        Bytes frame = std::exchange(first_half_, {});
        Append(frame, data);
        return TakeFrame(frame);
    }
    if (IsBlockTable(data[0])) return TakeBlockFrame(data);
    if (data[0] != table_.code) FinishWrites();
    first_half_ = ToBytes(data);
    return true;
}

bool UsbController::TakeFrame(ByteView frame) {
    if (instrument_.WithLoaders([&](Loaders& loaders) { return loaders.TakeFrame(frame); })) return true;

    const std::uint8_t code = frame[0];
    const auto parameter = Get<std::uint16_t>(frame, 1);
    const ByteView rest = frame.subspan(kCommandHeadBytes);

    // A strategy table's frames carry 197 bytes each, and the parameter is the frame's index. In a
    // table of 500 bytes, frame 2 has 394 bytes before it, so 106 are used and the other 91 must
    // be zero. The cap keeps the subtraction below from passing zero when the index is too high.
    const std::size_t before = std::min(parameter * rest.size(), TableBytes(code));
    const std::size_t used =
        IsStrategyTable(code) ? std::min(rest.size(), TableBytes(code) - before) : RecordBytes(code);
    RequireZeros(rest.subspan(used), "a frame is not padded with zeros");

    if (IsStrategyTable(code)) return AddToTable(code, parameter, rest.first(used), rest.size());
    return instrument_.Execute({Command::Kind::kInstruction, code, parameter, ToBytes(rest.first(used))})
        .has_value();
}

bool UsbController::TakeBlockFrame(ByteView frame) {
    if (const auto last = std::exchange(awaiting_repeat_, std::nullopt)) {
        // The second copy gets the first one's result and is not added again. A different frame is
        // blamed, then taken as a new block.
        if (std::ranges::equal(last->bytes, frame)) return last->accepted;
        Blame("a block was not written twice");
    }
    const std::size_t length = frame[2];
    Require(length >= 1 && length <= kBlockBytes && frame.back() == 0, "a block is malformed");
    const bool accepted =
        AddToTable(frame[0], frame[1], frame.subspan(kCommandHeadBytes, length), kBlockBytes);
    awaiting_repeat_ = {ToBytes(frame), accepted};
    return accepted;
}

bool UsbController::AddToTable(std::uint8_t code, std::size_t index, ByteView data,
                               std::size_t frame_capacity) {
    // The bytes so far give the index expected next: 192 bytes in blocks of 96 make it 2. It wraps
    // after 256 blocks, so at 24576 bytes it is 0 again and the same table goes on. Any other
    // index or code ends the table, and only index 0 may start another.
    if (code != table_.code || index != table_.data.size() / frame_capacity % kBlockIndexModulus) {
        FinishTable();
        Require(index == 0, "a table's frames are out of order");
    }
    table_.code = code;
    Append(table_.data, data);
    // A short frame or the full size ends the table, so its last frame is answered with the result
    // of executing it.
    const bool complete = data.size() < frame_capacity || table_.data.size() == TableBytes(code);
    return !complete || FinishTable();
}

// Nothing marks the end of a table of any length whose last block is full, so the next transfer ends it.
bool UsbController::FinishTable() {
    // Emptied before it runs, so that a throw leaves no old data in the next table.
    const Command table = std::exchange(table_, {Command::Kind::kTable});
    if (table.data.empty()) return true;
    if (table.data.size() < TableBytes(table.code)) {
        Blame("a table was left unfinished");
        return false;
    }
    return instrument_.Execute(table).has_value();
}

void UsbController::FinishWrites() {
    first_half_lost_ = false;
    if (!std::exchange(first_half_, {}).empty()) Blame("the second half of a frame never came");
    if (std::exchange(awaiting_repeat_, std::nullopt)) Blame("a block was not written twice");
    // The table goes last: should it throw, the other leftovers are already cleared.
    FinishTable();
}

}  // namespace vexo::sim
