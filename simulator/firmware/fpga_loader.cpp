/*
 * Plays the loader that receives an FPGA image. A begin command starts an update, reads of the
 * status move it on through erasing to writing, and then each data packet must be followed by a
 * command that gives its length. The finish command publishes what was written. A host that does
 * not poll the status never gets to send data.
 */
#include "simulator/firmware/fpga_loader.hpp"

#include <utility>

#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

constexpr std::uint8_t kBegin = 1;
constexpr std::uint8_t kFinish = 5;
constexpr std::uint8_t kErased = 'U';
constexpr std::size_t kPacketBytes = 197;

// Byte 1 is the length, the payload starts at byte 2, and the rest of the frame must be zeros.
ByteView Payload(ByteView frame, std::size_t longest) {
    const std::size_t length = frame[1];
    Require(length >= 1 && length <= longest, "an FPGA frame has the wrong length");
    RequireZeros(frame.subspan(2 + length), "an FPGA frame is not padded with zeros");
    return frame.subspan(2, length);
}

}  // namespace

void FpgaLoader::TakeData(ByteView frame) {
    Require(stage_ == Stage::kWriting && packet_.empty(), "an FPGA packet comes out of turn");
    // A packet of 50 bytes after one of 197 makes 247, no multiple of 197, so any further packet
    // is refused.
    Require(written_.size() % kPacketBytes == 0, "a short FPGA packet was not the last");
    packet_ = ToBytes(Payload(frame, kPacketBytes));
}

// After a packet, a command is that packet's length, even where it reads like another.
void FpgaLoader::TakeCommand(ByteView frame) {
    const std::uint8_t command = Payload(frame, 1)[0];
    // The pending packet is taken out before the check. After a one-byte packet, a command of 1
    // therefore confirms it and does not begin a new update.
    if (const Bytes packet = std::exchange(packet_, {}); !packet.empty()) {
        Require(command == packet.size(), "an FPGA packet is not followed by its length");
        Append(written_, packet);
        status_ = confirms_packets ? command : 0;
    } else if (command == kBegin) {
        stage_ = Stage::kBeginning;
        reads_left_ = reads_to_begin;
        status_ = 0;
        written_.clear();
        flashed_.reset();
    } else {
        Require(command == kFinish && stage_ == Stage::kWriting, "an FPGA command is unknown or out of turn");
        stage_ = Stage::kIdle;
        flashed_ = written_;
    }
}

std::uint8_t FpgaLoader::ReadStatus() {
    // With 0 reads to begin and 2 to erase, the first read gives 1, the next two repeat it, and
    // the fourth gives 'U' and opens writing.
    if (reads_left_ > 0) {
        --reads_left_;
    } else if (stage_ == Stage::kBeginning) {
        stage_ = Stage::kErasing;
        reads_left_ = reads_to_erase;
        status_ = kBegin;
    } else if (stage_ == Stage::kErasing) {
        stage_ = Stage::kWriting;
        status_ = kErased;
    }
    return status_;
}

}  // namespace vexo::sim
