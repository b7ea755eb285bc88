#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>

#include "simulator/bytes.hpp"

namespace vexo::sim {

inline constexpr std::size_t kAlways = std::numeric_limits<std::size_t>::max();

// What can befall a transfer. The instrument does not act on one that meets a fault.
enum class Fault {
    kNone,
    kFail,        // USB: the endpoint halts. Ethernet: a status of -1.
    kStall,       // it is never answered
    kDisconnect,  // as if the cable were pulled and put back: the host must open the device again
    // Ethernet only: the transfer is served, and an answer that nobody asked for follows it at once. The
    // answer has status 0 and nothing in it.
    kUnaskedAnswer,
    // Ethernet only: the same, but the answer follows a little later, in a write of its own.
    kLateUnaskedAnswer,
    // Ethernet only: as kUnaskedAnswer, but the answer is a refusal: status -1 and nothing else.
    kUnaskedRefusal,
    // A data packet only: it never comes, and the next one comes as usual. On USB a stall is the same.
    kLose,
};

// Which of the coming occasions a fault takes: `times` in a row, after letting `skip` pass.
struct Occasions {
    std::size_t skip = 0;
    std::size_t times = kAlways;
};

// What happens to one data packet.
struct PacketFault {
    Fault fault = Fault::kNone;
    std::function<void(Bytes&)> edit;  // before it is sent
};

// Words reported in place of the true ones, in packets and registers alike.
struct ForcedWords {
    std::optional<std::uint16_t> status;
    std::optional<std::uint16_t> over_range;
    std::optional<bool> ready;
};

// The faults that a test has asked for. Safe to use from any thread. Everything counts from now: 0 is the
// next transfer or packet. For what "the next packet" is on Ethernet, see Instrument::AllowPackets.
class FaultPlan {
public:
    // The code is an instruction's or a table's. A table that comes in frames is refused at its last.
    void RefuseInstruction(std::uint8_t code, Occasions occasions = {});
    void RefuseQuery(std::uint8_t register_number, Occasions occasions = {});
    // Answers to register queries have this many bytes; on Ethernet, counted from the flag before the status
    // block, and the rest never comes.
    void ShortenQueryReplies(std::size_t bytes, Occasions occasions = {});

    // Transfers are the entries of Journal::Transfers: on Ethernet the requests, not the data frames.
    void AtTransfer(std::size_t number, Fault fault);
    // Whether a fault of AtTransfer is still to come. A sweep over all transfers ends when it is.
    bool TransferFaultPending() const;

    void AtPacket(std::size_t number, Fault fault);
    void EditPacket(std::size_t number, std::function<void(Bytes&)> edit);

    void Force(const ForcedWords& words);
    // No packet comes until the power has been turned off and on this many times.
    void WithholdPacketsForPowerCycles(std::size_t cycles);

    void Clear();

    // How many answers that nobody asked for have been sent.
    std::size_t UnaskedAnswersSent() const;

    // For the instrument and its fronts. Each Take counts one occasion.
    bool TakeInstructionRefusal(std::uint8_t code);
    bool TakeQueryRefusal(std::uint8_t register_number);
    std::size_t TakeQueryReplyLimit();
    Fault TakeTransferFault();
    PacketFault TakePacketFault();
    void TakePowerCycle();
    ForcedWords Forced() const;
    bool PacketsWithheld() const;
    void NoteUnaskedAnswer();

private:
    struct Plan {
        std::map<std::uint8_t, Occasions> refused_instructions;
        std::map<std::uint8_t, Occasions> refused_queries;
        std::size_t short_reply_bytes = 0;
        Occasions short_replies{.times = 0};
        std::size_t transfers_seen = 0;
        std::map<std::size_t, Fault> transfer_faults;
        std::size_t packets_seen = 0;
        std::map<std::size_t, PacketFault> packet_faults;
        ForcedWords forced;
        std::size_t power_cycles_needed = 0;
        std::size_t unasked_answers_sent = 0;
    };

    mutable std::mutex mutex_;
    Plan plan_;
};

}  // namespace vexo::sim
