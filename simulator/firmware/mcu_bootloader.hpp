#pragma once

#include <string>

#include "simulator/bytes.hpp"

namespace vexo::sim {

// Puts files together from YMODEM blocks. Throws `Violation` for a frame malformed or out of turn.
class McuBootloader {
public:
    struct File {
        std::string name;
        Bytes contents;

        bool operator==(const File&) const = default;
    };

    // How many reads find a header not yet acknowledged.
    std::size_t busy_reads = 0;

    // The files that came whole, in order.
    const std::vector<File>& Flashed() const { return flashed_; }

    bool Running() const { return stage_ != Stage::kOff; }
    void Enter() { stage_ = Stage::kMenu; }
    void Leave() { stage_ = Stage::kOff; }

    // A command or a header. Returns the answer.
    Bytes TakePassThrough(ByteView frame, std::uint16_t wait_ms);
    void TakeBlock(ByteView frame);
    Bytes Acknowledgement();

private:
    enum class Stage { kOff, kMenu, kAwaitingHeader, kReceiving, kReceived };

    void TakeCommand(std::uint8_t command);
    void TakeHeader(ByteView frame);

    Stage stage_ = Stage::kOff;
    File incoming_;
    std::size_t announced_bytes_ = 0;
    std::size_t busy_reads_left_ = 0;
    std::vector<File> flashed_;
};

}  // namespace vexo::sim
