/*
 * Keeps a log of commands, raw transfers and violations that some threads can fill while others
 * read it. Every Journal method takes the one mutex, directly or through another method, and the
 * getters return copies, so no caller holds a reference into a vector that Add may reallocate. Two
 * getters called in turn may see different states, since the lock is released between them.
 */
#include "simulator/journal.hpp"

#include <algorithm>
#include <utility>

namespace vexo::sim {

std::string Describe(const Command& command) {
    using enum Command::Kind;
    const std::string code = std::to_string(command.code);
    const std::string parameter = std::to_string(command.parameter);
    switch (command.kind) {
        case kInstruction: return "instruction " + code + "(" + parameter + ")";
        case kTable: return "table " + code + "[" + std::to_string(command.data.size()) + "]";
        case kQuery: return "query " + code + "x" + parameter;
        case kBusInfo: return "bus info";
        case kTransferSize: return "transfer size " + parameter;
        case kPrepareStart: return "prepare start";
        case kUsbReset: return "usb reset";
        case kOpen: return "open";
        case kClose: return "close";
        case kRxTimeout: return "rx timeout " + parameter;
        case kTxTimeout: return "tx timeout " + parameter;
        case kPacketRequest: return "packet request " + parameter;
        case kSetAddress: return "set address " + parameter;
        case kRestartNetwork: return "restart network";
        case kReboot: return "reboot";
    }
    // Reached only if kind holds a value outside the enumeration.
    return {};
}

std::vector<Command> Journal::Commands() const {
    const std::lock_guard lock(mutex_);
    return commands_;
}

std::vector<Command> Journal::Commands(Command::Kind kind, std::uint8_t code) const {
    // The copy comes from the other overload, which has released the lock by now. Calling it with
    // the lock held would deadlock, since std::mutex is not recursive.
    std::vector<Command> commands = Commands();
    std::erase_if(commands, [&](const Command& each) { return each.kind != kind || each.code != code; });
    return commands;
}

std::vector<std::string> Journal::Summary() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> lines(commands_.size());
    std::ranges::transform(commands_, lines.begin(), Describe);
    return lines;
}

std::vector<Transfer> Journal::Transfers() const {
    const std::lock_guard lock(mutex_);
    return transfers_;
}

Bytes Journal::LastSent(std::uint8_t code) const {
    const std::lock_guard lock(mutex_);
    // Searched from the back, so the latest match wins. The kind must match too, because a query
    // keeps a register number in code: a query of 14 sent after table 14 must not hide the table.
    const auto last = std::find_if(commands_.rbegin(), commands_.rend(), [&](const Command& each) {
        return each.code == code &&
               (each.kind == Command::Kind::kInstruction || each.kind == Command::Kind::kTable);
    });
    if (last == commands_.rend()) throw std::runtime_error("nothing came with code " + std::to_string(code));
    return last->data;
}

void Journal::Clear() {
    const std::lock_guard lock(mutex_);
    commands_.clear();
    transfers_.clear();
}

void Journal::SetRecording(bool on) {
    const std::lock_guard lock(mutex_);
    recording_ = on;
}

std::vector<std::string> Journal::TakeViolations() {
    const std::lock_guard lock(mutex_);
    // Leaves the list empty, so each violation is handed out once.
    return std::exchange(violations_, {});
}

void Journal::Add(Command command) {
    const std::lock_guard lock(mutex_);
    if (recording_) commands_.push_back(std::move(command));
}

void Journal::Add(const Transfer& transfer) {
    const std::lock_guard lock(mutex_);
    if (recording_) transfers_.push_back(transfer);
}

void Journal::AddViolation(std::string what) {
    const std::lock_guard lock(mutex_);
    violations_.push_back(std::move(what));
}

}  // namespace vexo::sim
