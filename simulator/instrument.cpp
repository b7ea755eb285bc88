/*
 * Plays the whole instrument behind one mutex. Execute journals a command, applies a planned
 * refusal or passes it to Obey, which routes it to the receiver, transmitter, analyser or
 * settings; a throw there becomes a journaled violation. A receive run needs a configuration, a
 * start prepared while ready_ is set, and a start that repeats the configured record. Receiver and
 * network sweeps share source_, from which NextPacket draws packets until a stop, reset, power-off
 * or error drops it.
 */
#include "simulator/instrument.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "simulator/protocol.hpp"
#include "simulator/registers.hpp"
#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

constexpr std::uint16_t kAntennaFlag = 1 << 2;
constexpr std::uint16_t kDocxoOffFlag = 1 << 3;
constexpr std::uint32_t kMaxTransferSizeKb = 16;

void SetFlag(std::uint16_t& flags, std::uint16_t flag, bool on) {
    flags = static_cast<std::uint16_t>(on ? flags | flag : flags & ~flag);
}

// Adds a frame to the level table, and says whether that completes it.
bool AddLevelFrame(Bytes& table, ByteView frame) {
    constexpr std::size_t kChunkBytes = 196;
    constexpr std::size_t kHeadBytes = 448;
    constexpr std::size_t kEntryCountOffset = 16;

    // Byte 0 is the table's code, bytes 1 and 2 the index, byte 3 the length, and the data starts
    // at byte 4.
    Require(frame.size() == kLevelFrameBytes && frame[0] == kLevelTable, "it is not a level frame");
    const auto index = Get<std::uint16_t>(frame, 1);
    const std::size_t length = frame[3];
    // Index 0 starts afresh, dropping whatever an unfinished table left behind.
    if (index == 0) table.clear();
    // Frames must come in order, without gaps or repeats: index 2 fits only when exactly 392 bytes
    // are there.
    Require(index * kChunkBytes == table.size() && length <= kChunkBytes, "its index or length is wrong");
    Append(table, frame.subspan(4, length));

    // The head says how long the table is: 100 entries make 448 + 400 = 848 bytes, sent as four
    // frames of 196 and one of 64. A first frame too short to hold the count throws in Get.
    const std::size_t total = kHeadBytes + 4 * std::size_t{Get<std::uint32_t>(table, kEntryCountOffset)};
    // Short of the total, a frame has to be full; at the total, the table is complete; beyond it,
    // the count was wrong.
    Require(table.size() == total || (table.size() < total && length == kChunkBytes),
            "the table's length does not match its count of entries");
    return table.size() == total;
}

}  // namespace

Instrument::Instrument(const Identity& identity, const HardwareOptions& hardware)
    : identity_(identity), receiver_(identity, hardware), transmitter_(identity) {}

Settings Instrument::CurrentSettings() const {
    const std::lock_guard lock(mutex_);
    return settings_;
}

void Instrument::SetScene(const Scene& scene) {
    const std::lock_guard lock(mutex_);
    receiver_.SetScene(scene);
}

void Instrument::SetTemperature(std::int16_t hundredths) {
    const std::lock_guard lock(mutex_);
    receiver_.SetTemperature(hundredths);
}

void Instrument::SetGnss(const Gnss& gnss) {
    const std::lock_guard lock(mutex_);
    gnss_ = gnss;
}

// Hands out a copy made under the lock, so a test can look at it while the instrument goes on
// working.
Transmitter Instrument::InspectTransmitter() const {
    const std::lock_guard lock(mutex_);
    return transmitter_;
}

void Instrument::Connect(const DeviceUnderTest& device) {
    const std::lock_guard lock(mutex_);
    analyser_.Connect(device);
}

void Instrument::ConnectInTurn(std::deque<DeviceUnderTest> devices) {
    const std::lock_guard lock(mutex_);
    analyser_.ConnectInTurn(std::move(devices));
}

void Instrument::ReplaceAnalyserErrors(std::optional<ErrorTerms> terms) {
    const std::lock_guard lock(mutex_);
    analyser_.ReplaceErrors(terms);
}

void Instrument::ReplaceSource(SourceFactory factory) {
    const std::lock_guard lock(mutex_);
    source_factory_ = std::move(factory);
}

void Instrument::AllowPackets(std::size_t count) {
    const std::lock_guard lock(mutex_);
    // Replaces what was left of the allowance and does not add to it.
    packets_allowed_ = count;
}

void Instrument::BeforePacket(std::size_t number, std::function<void(Receiver&)> change) {
    const std::lock_guard lock(mutex_);
    // Kept under the absolute count: after 5 packets, a `number` of 0 is stored under 5 and is
    // applied just before the sixth is made.
    planned_changes_.emplace(packets_made_ + number, std::move(change));
}

std::uint64_t Instrument::RunNumber() const {
    const std::lock_guard lock(mutex_);
    return run_number_;
}

// An empty optional means refused, by plan or by violation, while empty Bytes mean obeyed with
// nothing to answer.
std::optional<Bytes> Instrument::Execute(const Command& command) {
    using enum Command::Kind;
    const std::lock_guard lock(mutex_);
    // Journaled before the refusals are looked at, so refused commands are on record as well. A
    // planned refusal then returns before any state changes.
    journal_.Add(command);
    if (command.kind == kQuery && faults_.TakeQueryRefusal(command.code)) return std::nullopt;
    if ((command.kind == kInstruction || command.kind == kTable) &&
        faults_.TakeInstructionRefusal(command.code)) {
        return std::nullopt;
    }
    try {
        return Obey(command);
    } catch (const std::exception& error) {
        journal_.AddViolation(Describe(command) + ": " + error.what());
        return std::nullopt;
    }
}

bool Instrument::LoadLevelFrame(ByteView frame) {
    // A lock that can be released early, because Execute locks mutex_ itself.
    std::unique_lock lock(mutex_);
    try {
        // A frame that does not complete the table is accepted without being journaled as a
        // command.
        if (!AddLevelFrame(level_table_, frame)) return true;
    } catch (const std::exception& error) {
        journal_.AddViolation(std::string("level frame: ") + error.what());
        return false;
    }
    // The finished table goes through Execute as a single command, so it is journaled and can be
    // refused like any other. The exchange leaves level_table_ empty for the next one.
    const Command table{Command::Kind::kTable, kLevelTable, 0, std::exchange(level_table_, {})};
    lock.unlock();
    return Execute(table).has_value();
}

bool Instrument::TakeSamples(ByteView samples) {
    const std::lock_guard lock(mutex_);
    if (!identity_.HasTransmitter()) {
        journal_.AddViolation("samples: this model has no transmitter");
        return false;
    }
    // Both take the same samples, as either a transmission or a network sweep may need them.
    transmitter_.TakeSamples(samples);
    analyser_.TakeSamples(samples);
    return true;
}

Bytes Instrument::Obey(const Command& command) {
    using enum Command::Kind;
    switch (command.kind) {
        case kQuery: return Query(command.code, static_cast<std::uint8_t>(command.parameter));
        case kInstruction: ObeyInstruction(command); break;
        case kTable: LoadTable(command.code, command.data); break;
        case kTransferSize: SetTransferSize(command.parameter); break;
        case kPrepareStart:
            // Stopping sets ready_ and a start clears it, so a second start cannot be prepared
            // until something has been stopped.
            Require(ready_, "nothing is stopped and waiting to start");
            prepared_ = true;
            break;
        case kRxTimeout: settings_.rx_timeout_ms = command.parameter; break;
        // Just turns the power off: a power-state instruction has to turn it on again before the
        // receiver can be configured.
        case kReboot: SetPower(false); break;
        case kBusInfo:
        case kUsbReset:
        case kOpen:
        case kClose:
        case kTxTimeout:
        case kPacketRequest:
        case kSetAddress:
        case kRestartNetwork: break;  // the link's own business
    }
    return {};
}

void Instrument::ObeyInstruction(const Command& command) {
    Require(TakesParameter(command.code) || command.parameter == 0, "its parameter must be 0");
    // Transmitter and analyser codes are taken out first, so the switch below deals with the
    // receiver and general settings.
    if (IsTxInstruction(command.code)) return ObeyTransmitter(command);
    if (IsVnaInstruction(command.code)) return ObeyAnalyser(command);
    switch (command.code) {
        case kPowerState:
        case kFanState:
        case kGnssAntennaState:
        case kDocxoWorkMode:
        case kIqCheckMode:
            RequireZeros(command.data, "its record must be all zeros");
            return ObeySetting(command.code, static_cast<std::uint16_t>(command.parameter));
        case kResetRx:
            RequireZeros(command.data, "its record must be all zeros");
            // Forgotten on this instruction alone; a power-off also goes through ResetReceiver but
            // leaves the strategies as they are.
            receiver_.ForgetStrategies();
            return ResetReceiver();
        case kStopRx: return StopReceiver();
        case kConfigureRx: return ConfigureReceiver(command.data);
        case kStartRx: return StartReceiver(command.data);
        case kRxBusTriggerStart:
        case kRxBusTriggerStop:
        case kMaskTriggerRun:
        case kMaskTriggerStop:
        case kSyncTimer:
        case kMultiDeviceRun: return ObeyTrigger(command.code);
        default: throw Violation("there is no such instruction");
    }
}

void Instrument::ObeySetting(std::uint8_t code, std::uint16_t parameter) {
    switch (code) {
        case kPowerState: return SetPower(parameter != 0);
        case kGnssAntennaState: return SetFlag(gnss_.flags, kAntennaFlag, parameter != 0);
        // The flag means off, so the sense is reversed: a parameter of 0 sets it.
        case kDocxoWorkMode: return SetFlag(gnss_.flags, kDocxoOffFlag, parameter == 0);
        case kFanState: settings_.fan = parameter; break;
        case kIqCheckMode: settings_.iq_check_mode = parameter; break;
    }
}

// A host may trigger a receiver that is not running. Nothing comes of it.
void Instrument::ObeyTrigger(std::uint8_t code) {
    if (!source_) return;
    switch (code) {
        case kRxBusTriggerStart: return source_->StartBusTrigger();
        case kRxBusTriggerStop: return source_->StopBusTrigger();
        case kMaskTriggerRun: return source_->ArmMask(true);
        case kMaskTriggerStop: return source_->ArmMask(false);
        case kSyncTimer: return source_->SyncTimer();
        case kMultiDeviceRun: return source_->RunWithOtherDevices();
    }
}

// The transmitter shares the ready flag with the receiver, but leaves it running.
void Instrument::ObeyTransmitter(const Command& command) {
    Require(identity_.HasTransmitter(), "this model has no transmitter");
    Require(settings_.powered, "the power is off");
    switch (command.code) {
        case kStopTx:
            // ready_ is set but source_ is not touched, so a running receiver keeps giving
            // packets.
            ready_ = true;
            prepared_ = false;
            break;
        case kConfigureTx: return transmitter_.Configure(command.data);
        // The record is compared first, so a start with the wrong one throws without using up the
        // preparation.
        case kStartTx: transmitter_.RequireConfiguredWith(command.data); return TakePreparedStart();
        case kDownloadAddress: return transmitter_.SetDownloadAddress(command.data);
        default: break;  // a trigger changes nothing that is simulated
    }
}

void Instrument::ObeyAnalyser(const Command& command) {
    Require(identity_.HasAnalyser(), "this model has no network analyser");
    Require(settings_.powered, "the power is off");
    // Has to come before the check for a running sweep, which it is there to end.
    if (command.code == kStopVna) return StopReceiver();
    Require(!source_, "a sweep is running");
    if (command.code == kConfigureVna) return analyser_.Configure(command.data);
    // The preparation is spent before the analyser starts, so if Start throws, the host must stop
    // and prepare again.
    TakePreparedStart();
    source_ = analyser_.Start(command.data, receiver_.Temperature());
}

void Instrument::LoadTable(std::uint8_t code, ByteView table) {
    Require(settings_.powered, "the power is off");
    if (code == kLevelTable) return transmitter_.LoadLevelTable(table);
    Require(receiver_.LoadTable(code, table), "its code or length is wrong");
}

Bytes Instrument::Query(std::uint8_t number, std::uint8_t count) const {
    StateWords state = last_state_;
    state.temperature = receiver_.Temperature();
    // The power clears the status before AsReported is applied, so a status forced by a test shows
    // even with the power off.
    if (!settings_.powered) state.status = 0;
    return ReadRegister({identity_, gnss_, AsReported(state), faults_.Forced().ready.value_or(ready_),
                         transmitter_.DownloadWord()},
                        number, count);
}

void Instrument::SetPower(bool on) {
    // Only the step from on to off resets the receiver and counts as a power cycle; turning off
    // what is already off does neither.
    if (settings_.powered && !on) {
        ResetReceiver();
        faults_.TakePowerCycle();
    }
    settings_.powered = on;
}

// Over Ethernet the host sends no stop first, so the instrument stops by itself.
void Instrument::SetTransferSize(std::uint32_t kb) {
    Require(kb >= 1 && kb <= kMaxTransferSizeKb, "the size is out of range");
    StopReceiver();
    settings_.transfer_size_kb = kb;
}

// Ends a network sweep as well as a receive run, since both live in source_. The record stays, so
// the same configuration can be prepared and started again. Stops and starts each raise
// run_number_: a stop and a start of the receiver add 2.
void Instrument::StopReceiver() {
    source_.reset();
    settings_.receiving = false;
    ready_ = true;
    prepared_ = false;
    ++run_number_;
}

void Instrument::ResetReceiver() {
    StopReceiver();
    // Without a record StartReceiver refuses, so a reset calls for a new configuration.
    record_.clear();
}

void Instrument::ConfigureReceiver(ByteView record) {
    Require(settings_.powered, "the power is off");
    Require(!source_, "the receiver is running");
    record_ = ToBytes(record);
    // A start prepared before the configuration no longer counts, which fixes the order:
    // configure, prepare, start.
    prepared_ = false;
}

void Instrument::StartReceiver(ByteView record) {
    Require(!record_.empty(), "the receiver is not configured");
    Require(prepared_, "the start was not prepared");
    Require(std::ranges::equal(record, record_), "its record is not the one configured");
    const std::uint32_t transfer_bytes = settings_.transfer_size_kb * 1024;
    // With transfers of 16 KB, a read of 32768 bytes passes and one of 20000 does not. Testing for
    // 0 first keeps the remainder from dividing by zero.
    Require(transfer_bytes != 0 && Get<std::uint32_t>(record, kBytesPerReadOffset) % transfer_bytes == 0,
            "a read is not a whole number of transfers");

    // The source is made before the flags change, so if making it throws, the start is still
    // prepared. A factory set by a test takes the receiver's place.
    source_ = source_factory_ ? source_factory_(record) : receiver_.Start(record);
    // A source that gives no state at its start leaves the last one to be reported.
    last_state_ = source_->StateAtStart().value_or(last_state_);
    settings_.receiving = true;
    ready_ = false;
    prepared_ = false;
    ++run_number_;
}

void Instrument::TakePreparedStart() {
    Require(prepared_, "the start was not prepared");
    ready_ = false;
    prepared_ = false;
}

std::optional<OutgoingPacket> Instrument::NextPacket(std::size_t bytes_per_read) {
    const std::lock_guard lock(mutex_);
    try {
        std::optional<Packet> packet = Acquire();
        if (!packet) return std::nullopt;
        // The true state is kept and the forced words go into the packet alone. Query applies them
        // afresh, so they vanish from the registers once a test lifts them.
        last_state_ = packet->state;
        packet->state = AsReported(packet->state);

        // The fault is taken after a packet has been acquired, so planned numbers count packets
        // made and not empty polls.
        OutgoingPacket outgoing{EncodePacket(*packet, identity_, gnss_), faults_.TakePacketFault()};
        // Checked before the edit, which may therefore make a packet longer than the read.
        Require(outgoing.bytes.size() <= bytes_per_read, "the packet does not fit the read");
        if (outgoing.fault.edit) outgoing.fault.edit(outgoing.bytes);
        return outgoing;
    } catch (const std::exception& error) {
        journal_.AddViolation(std::string("packet: ") + error.what());
        // Dropping the source ends the run, so later polls do not journal the same violation
        // again.
        source_.reset();
        return std::nullopt;
    }
}

std::optional<Packet> Instrument::Acquire() {
    // Tested before the planned changes are applied, so a change waits while packets are held
    // back.
    if (!source_ || packets_allowed_ == 0 || faults_.PacketsWithheld()) return std::nullopt;
    while (auto change = planned_changes_.extract(packets_made_)) change.mapped()(receiver_);

    std::optional<Packet> packet = source_->Next();
    // A source with nothing to give yet costs none of the allowance, and the packet number stays
    // the same for the next try.
    if (packet) {
        ++packets_made_;
        --packets_allowed_;
    }
    return packet;
}

// Works on its own copy of the state, and a word that is not forced keeps its true value.
StateWords Instrument::AsReported(StateWords state) const {
    const ForcedWords forced = faults_.Forced();
    state.status = forced.status.value_or(state.status);
    state.over_range = forced.over_range.value_or(state.over_range);
    return state;
}

}  // namespace vexo::sim
