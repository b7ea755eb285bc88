#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "simulator/instrument.hpp"

namespace vexo::sim {

enum UsbRequest : std::uint8_t {
    kInstructionWrite = 0x01,
    kPassThroughWrite = 0x02,
    kReadAck = 0x81,
    kReadBusInfo = 0x82,
    kSetTransferSize = 0x84,
    kPrepareStart = 0x85,
    kReadResponse = 0x86,
};

// The instrument's USB controller for the time that a host has it open. It puts frames and tables together
// from transfers, and passes them on. It knows nothing of how the transfers reach it.
class UsbController {
public:
    explicit UsbController(Instrument& instrument) : instrument_(instrument) {}

    // The bytes to send back, or nothing to halt the endpoint. A bulk read only announces itself here: its
    // packet comes from Instrument::NextPacket.
    std::optional<Bytes> Handle(const Transfer& transfer);

    // A transfer went missing on purpose, so the host is not to blame for broken frames from now on.
    void Lose(const Transfer& transfer);

private:
    // The last frame of a block table. The host writes each twice.
    struct BlockFrame {
        Bytes bytes;
        bool accepted = false;
    };

    std::optional<Bytes> Dispatch(const Transfer& transfer);
    std::optional<Bytes> Control(const Transfer& transfer);
    std::optional<Bytes> PassThrough(const Transfer& transfer);
    bool Write(ByteView data);
    bool TakeFrame(ByteView frame);
    bool TakeBlockFrame(ByteView frame);
    bool AddToTable(std::uint8_t code, std::size_t index, ByteView data, std::size_t frame_capacity);
    bool FinishTable();
    void FinishWrites();
    std::optional<Bytes> SetTransferSize(std::uint16_t kb);
    void Blame(const char* what);

    Instrument& instrument_;
    bool transfer_lost_ = false;
    bool reset_due_ = false;
    Bytes first_half_;
    bool first_half_lost_ = false;
    std::optional<BlockFrame> awaiting_repeat_;
    Command table_{Command::Kind::kTable};
    std::optional<Bytes> response_;
};

}  // namespace vexo::sim
