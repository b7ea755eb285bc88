/*
 * Plays a bootloader that receives files by YMODEM. Command '1' asks for a header, which gives the
 * name and size; blocks then fill the file, an end of transmission closes it, and '3' flashes it
 * and leaves the bootloader. The stage admits one step at a time, so anything out of order throws.
 * Commands and headers are answered at once, blocks through a separate Acknowledgement.
 */
#include "simulator/firmware/mcu_bootloader.hpp"

#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

constexpr std::uint8_t kStartOfHeading = 1;
constexpr std::uint8_t kEndOfTransmission = 4;
constexpr std::uint8_t kAcknowledge = 6;

constexpr std::size_t kBlockBytes = 128;
constexpr std::size_t kAnswerBytes = 100;
constexpr std::uint16_t kCommandWaitMs = 2000;
constexpr std::uint16_t kHeaderWaitMs = 5000;

// The number travels in one byte, followed by its complement: block 257 is sent as 1 and 254.
ByteView ContentsOfBlock(ByteView frame, std::size_t number) {
    Require(frame[0] == kStartOfHeading && frame[1] == number % 256 && frame[1] + frame[2] == 255,
            "a block has the wrong number");
    return frame.subspan(3);
}

}  // namespace

Bytes McuBootloader::TakePassThrough(ByteView frame, std::uint16_t wait_ms) {
    const bool header = frame[0] == kStartOfHeading;
    Require(wait_ms == (header ? kHeaderWaitMs : kCommandWaitMs), "the bootloader is given the wrong time");
    if (header) {
        TakeHeader(frame);
    } else {
        RequireZeros(frame.subspan(1), "a bootloader command is not padded with zeros");
        TakeCommand(frame[0]);
    }
    return Acknowledgement();
}

void McuBootloader::TakeCommand(std::uint8_t command) {
    if (command == '1' && stage_ == Stage::kMenu) {
        stage_ = Stage::kAwaitingHeader;
    } else if (command == kEndOfTransmission && stage_ == Stage::kReceiving) {
        // Blocks cannot exceed the announced size, because TakeBlock refuses one once the file is
        // full, so this catches a file that is short.
        Require(incoming_.contents.size() == announced_bytes_, "the file ends too soon");
        stage_ = Stage::kReceived;
    } else if (command == '3' && stage_ == Stage::kReceived) {
        flashed_.push_back(incoming_);
        Leave();
    } else {
        throw Violation("a bootloader command is unknown or out of turn");
    }
}

void McuBootloader::TakeHeader(ByteView frame) {
    Require(stage_ == Stage::kAwaitingHeader, "a header comes out of turn");
    const ByteView contents = ContentsOfBlock(frame, 0);
    const std::string text(contents.begin(), contents.end());
    incoming_ = {.name = text.substr(0, text.find('\0'))};

    // The size follows the name's terminating zero, as in "a.bin", 0, "300". Reading the number
    // stops at the first byte that is not a digit.
    const std::string size = text.substr(incoming_.name.size() + 1);
    announced_bytes_ = std::stoul(size);
    // In a block of 128 bytes with that header, 122 follow the name's zero, and all but the 3
    // digits, the last 119, must be zeros. A size with leading zeros fails here.
    RequireZeros(contents.last(size.size() - std::to_string(announced_bytes_).size()),
                 "a header is not padded with zeros");
    // The answer to the header itself uses up the first busy read: with 2, that answer and the
    // next hold 0, and the third acknowledges.
    busy_reads_left_ = busy_reads;
    stage_ = Stage::kReceiving;
}

void McuBootloader::TakeBlock(ByteView frame) {
    Bytes& file = incoming_.contents;
    Require(stage_ == Stage::kReceiving && file.size() < announced_bytes_, "a block comes out of turn");
    // Block 0 was the header, so data starts at 1: with 256 bytes received, block 3 is due.
    const ByteView contents = ContentsOfBlock(frame, file.size() / kBlockBytes + 1);
    // A file of 300 bytes takes 128, 128 and 44, and the last block carries 84 zeros.
    const std::size_t used = std::min(kBlockBytes, announced_bytes_ - file.size());
    RequireZeros(contents.subspan(used), "a block is not padded with zeros");
    Append(file, contents.first(used));
}

Bytes McuBootloader::Acknowledgement() {
    Bytes answer(kAnswerBytes);
    if (busy_reads_left_ == 0) {
        answer[0] = kAcknowledge;
    } else {
        --busy_reads_left_;
    }
    return answer;
}

}  // namespace vexo::sim
