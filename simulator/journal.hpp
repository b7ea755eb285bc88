#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "simulator/bytes.hpp"

namespace vexo::sim {

// Something the instrument was told, whether or not it obeyed. Each kind is shown as Describe writes it.
struct Command {
    enum class Kind {
        kInstruction,   // "instruction 247(1)": code, parameter; data is the record
        kTable,         // "table 14[1072]": code; data is the whole table
        kQuery,         // "query 137x12": code is the register, parameter the count of words
        kBusInfo,       // "bus info"
        kTransferSize,  // "transfer size 16": parameter in KB
        kPrepareStart,  // "prepare start"
        // USB only.
        kUsbReset,  // "usb reset"
        // Ethernet only.
        kOpen,            // "open"
        kClose,           // "close"
        kRxTimeout,       // "rx timeout 2000": parameter in ms
        kTxTimeout,       // "tx timeout 2000"
        kPacketRequest,   // "packet request 4": parameter is the count, 0 for a stream; data is the body
        kSetAddress,      // "set address 0": parameter is the mode; data is the address, or address and mask
        kRestartNetwork,  // "restart network"
        kReboot,          // "reboot"
    };

    Kind kind = Kind::kInstruction;
    std::uint8_t code = 0;
    std::uint32_t parameter = 0;
    Bytes data;
};

std::string Describe(const Command& command);

// One transfer as it came over the wire.
struct Transfer {
    enum class Kind { kControlOut, kControlIn, kBulkOut, kBulkIn, kUsbReset, kEthernet };

    Kind kind = Kind::kEthernet;
    std::uint32_t request = 0;  // the control request, or the Ethernet operation word
    std::uint16_t value = 0;
    std::uint16_t index = 0;
    std::size_t length = 0;  // bytes sent or asked for
    Bytes data;              // what the host sent; on Ethernet, all that follows the operation word

    bool operator==(const Transfer&) const = default;
};

// All that the instrument was sent, and what it found wrong with it. Safe to use from any thread.
class Journal {
public:
    std::vector<Command> Commands() const;
    std::vector<Command> Commands(Command::Kind kind, std::uint8_t code) const;
    std::vector<std::string> Summary() const;
    std::vector<Transfer> Transfers() const;

    // The latest record or table that came with an instruction code. Throws if none did. On USB a window or
    // a mask whose last block is full shows only with the next transfer, since nothing marks its end.
    Bytes LastSent(std::uint8_t code) const;

    // Forgets commands and transfers, but not violations.
    void Clear();
    // A long run turns recording off. Violations are always kept.
    void SetRecording(bool on);

    // A test that provokes violations takes them. The rig fails a test that leaves any.
    std::vector<std::string> TakeViolations();

    void Add(Command command);
    void Add(const Transfer& transfer);
    void AddViolation(std::string what);

private:
    mutable std::mutex mutex_;
    bool recording_ = true;
    std::vector<Command> commands_;
    std::vector<Transfer> transfers_;
    std::vector<std::string> violations_;
};

}  // namespace vexo::sim
