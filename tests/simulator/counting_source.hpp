// What the tests of the core and of its fronts share: an instrument whose packets are merely numbered.
#pragma once

#include <memory>

#include "simulator/instrument.hpp"
#include "simulator/protocol.hpp"

namespace vexo::sim {

inline constexpr std::uint32_t kReadBytes = 1024;
inline constexpr std::uint8_t kIqKind = 2;

// Numbers start at 0 in a new source and rise by one per packet, so a host can tell a lost packet
// from a repeated one.
class CountingSource : public PacketSource {
public:
    std::optional<Packet> Next() override {
        return Packet{.type = PacketType::kIq, .payload = Bytes(8), .sample_counter = next_++};
    }

private:
    std::uint64_t next_ = 0;
};

inline std::uint64_t NumberOf(ByteView packet) {
    // The source's sample_counter lies at byte 0x30 of the packet as the host receives it.
    return Get<std::uint64_t>(packet, 0x30);
}

// The record defaults to zeros, which kFanState for one insists on.
inline Command Instruct(std::uint8_t code, std::uint16_t parameter = 0,
                        Bytes record = Bytes(kRxRecordBytes)) {
    return {Command::Kind::kInstruction, code, parameter, std::move(record)};
}

// The read size must be a whole number of transfers: 1024 passes, 1500 is refused at start-up.
inline Bytes IqRecord(std::uint32_t bytes_per_read = kReadBytes) {
    Bytes record(kRxRecordBytes);
    Put(record, kOutputKindOffset, kIqKind);
    Put(record, kBytesPerReadOffset, bytes_per_read);
    return record;
}

// From power-on to a running receiver.
inline std::vector<Command> StartSequence(const Bytes& record = IqRecord()) {
    using enum Command::Kind;
    // The order matters: with any step before the last left out, a later one is refused.
    return {Instruct(kPowerState, 1),
            {kTransferSize, 0, 1},
            Instruct(kConfigureRx, 0, record),
            {kPrepareStart},
            Instruct(kStartRx, 0, record)};
}

// Says whether every command was obeyed.
inline bool RunCounting(Instrument& instrument, const std::vector<Command>& commands = StartSequence()) {
    instrument.ReplaceSource([](ByteView) { return std::make_unique<CountingSource>(); });
    // Stops at the first refusal, so a bad sequence logs one violation and not a trail of them.
    return std::ranges::all_of(commands,
                               [&](const Command& each) { return instrument.Execute(each).has_value(); });
}

}  // namespace vexo::sim
