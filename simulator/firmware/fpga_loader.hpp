#pragma once

#include <optional>

#include "simulator/bytes.hpp"

namespace vexo::sim {

// Puts an FPGA image together from its packets. Throws `Violation` for a frame malformed or out of turn.
class FpgaLoader {
public:
    // How many reads of the status pass before the loader has begun, and then before it has erased its flash.
    std::size_t reads_to_begin = 0;
    std::size_t reads_to_erase = 2;
    bool confirms_packets = true;

    // Nothing until an update has been finished.
    const std::optional<Bytes>& Flashed() const { return flashed_; }

    void TakeData(ByteView frame);
    void TakeCommand(ByteView frame);
    std::uint8_t ReadStatus();

private:
    enum class Stage { kIdle, kBeginning, kErasing, kWriting };

    Stage stage_ = Stage::kIdle;
    std::size_t reads_left_ = 0;
    std::uint8_t status_ = 0;
    Bytes packet_;  // until the command that gives its length
    Bytes written_;
    std::optional<Bytes> flashed_;
};

}  // namespace vexo::sim
