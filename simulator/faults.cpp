/*
 * Keeps the faults a test has planned and deals them out as the simulated instrument works.
 * Planning calls fill one Plan, and the Take calls use it up, all under the same mutex. Refusals
 * and short replies count down their Occasions, while transfer and packet faults wait in maps
 * under the absolute number of the transfer or packet they are meant for.
 */
#include "simulator/faults.hpp"

#include <utility>

namespace vexo::sim {
namespace {

// Uses up `skip` first and then `times`: with skip 1 and times 2, four calls give false, true,
// true, false. Every call changes the counts, so it must be made once per occasion.
bool Strikes(Occasions& occasions) {
    if (occasions.skip > 0) {
        --occasions.skip;
        return false;
    }
    if (occasions.times == 0) return false;
    --occasions.times;
    return true;
}

// A key with no entry is not refused. A spent entry stays in the map with `times` at 0 and has no
// more effect until it is planned anew.
bool Strikes(std::map<std::uint8_t, Occasions>& refusals, std::uint8_t key) {
    const auto found = refusals.find(key);
    return found != refusals.end() && Strikes(found->second);
}

template <typename T>
T TakeNext(std::map<std::size_t, T>& planned, std::size_t& seen) {
    // The count moves on whether or not anything was planned, which keeps later numbers in step.
    // Extracting the entry makes a fault happen once; with none planned, T{} stands for no fault
    // and no edit.
    auto node = planned.extract(seen++);
    return node ? std::move(node.mapped()) : T{};
}

}  // namespace

void FaultPlan::RefuseInstruction(std::uint8_t code, Occasions occasions) {
    const std::lock_guard lock(mutex_);
    plan_.refused_instructions[code] = occasions;
}

void FaultPlan::RefuseQuery(std::uint8_t register_number, Occasions occasions) {
    const std::lock_guard lock(mutex_);
    plan_.refused_queries[register_number] = occasions;
}

void FaultPlan::ShortenQueryReplies(std::size_t bytes, Occasions occasions) {
    const std::lock_guard lock(mutex_);
    plan_.short_reply_bytes = bytes;
    plan_.short_replies = occasions;
}

void FaultPlan::AtTransfer(std::size_t number, Fault fault) {
    const std::lock_guard lock(mutex_);
    // Turned into an absolute number: after 5 transfers, a `number` of 2 is stored under 7 and
    // strikes the third from now. Planning the same transfer twice keeps the later fault.
    plan_.transfer_faults[plan_.transfers_seen + number] = fault;
}

bool FaultPlan::TransferFaultPending() const {
    const std::lock_guard lock(mutex_);
    return !plan_.transfer_faults.empty();
}

void FaultPlan::AtPacket(std::size_t number, Fault fault) {
    const std::lock_guard lock(mutex_);
    // Sets one field of the entry, so a fault and an edit planned for the same packet both take
    // effect.
    plan_.packet_faults[plan_.packets_seen + number].fault = fault;
}

void FaultPlan::EditPacket(std::size_t number, std::function<void(Bytes&)> edit) {
    const std::lock_guard lock(mutex_);
    plan_.packet_faults[plan_.packets_seen + number].edit = std::move(edit);
}

void FaultPlan::Force(const ForcedWords& words) {
    const std::lock_guard lock(mutex_);
    plan_.forced = words;
}

void FaultPlan::WithholdPacketsForPowerCycles(std::size_t cycles) {
    const std::lock_guard lock(mutex_);
    plan_.power_cycles_needed = cycles;
}

void FaultPlan::Clear() {
    const std::lock_guard lock(mutex_);
    // The counters return to 0 together with the maps keyed by them, and so does the count of
    // unasked answers.
    plan_ = Plan{};
}

bool FaultPlan::TakeInstructionRefusal(std::uint8_t code) {
    const std::lock_guard lock(mutex_);
    return Strikes(plan_.refused_instructions, code);
}

bool FaultPlan::TakeQueryRefusal(std::uint8_t register_number) {
    const std::lock_guard lock(mutex_);
    return Strikes(plan_.refused_queries, register_number);
}

std::size_t FaultPlan::TakeQueryReplyLimit() {
    const std::lock_guard lock(mutex_);
    // The largest size_t means that the reply is not shortened.
    return Strikes(plan_.short_replies) ? plan_.short_reply_bytes : std::numeric_limits<std::size_t>::max();
}

Fault FaultPlan::TakeTransferFault() {
    const std::lock_guard lock(mutex_);
    return TakeNext(plan_.transfer_faults, plan_.transfers_seen);
}

PacketFault FaultPlan::TakePacketFault() {
    const std::lock_guard lock(mutex_);
    return TakeNext(plan_.packet_faults, plan_.packets_seen);
}

std::size_t FaultPlan::UnaskedAnswersSent() const {
    const std::lock_guard lock(mutex_);
    return plan_.unasked_answers_sent;
}

void FaultPlan::NoteUnaskedAnswer() {
    const std::lock_guard lock(mutex_);
    ++plan_.unasked_answers_sent;
}

void FaultPlan::TakePowerCycle() {
    const std::lock_guard lock(mutex_);
    // Stops at 0, since wrapping round would withhold packets practically for ever.
    if (plan_.power_cycles_needed > 0) --plan_.power_cycles_needed;
}

ForcedWords FaultPlan::Forced() const {
    const std::lock_guard lock(mutex_);
    return plan_.forced;
}

bool FaultPlan::PacketsWithheld() const {
    const std::lock_guard lock(mutex_);
    return plan_.power_cycles_needed > 0;
}

}  // namespace vexo::sim
