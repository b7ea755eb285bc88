#pragma once

#include <optional>

#include "simulator/bytes.hpp"

namespace vexo::sim {

// Puts a GNSS image together from its frames. Throws `Violation` for one malformed or out of turn.
class GnssReceiver {
public:
    // Frame 0 is the one that starts an update.
    std::optional<std::size_t> refused_frame;

    // Nothing until the last frame of an update has come.
    const std::optional<Bytes>& Flashed() const { return flashed_; }

    // Returns the answer.
    Bytes TakeFrame(ByteView frame, std::uint16_t wait_ms);

private:
    std::optional<Bytes> incoming_;
    std::size_t frames_ = 0;
    std::optional<Bytes> flashed_;
};

}  // namespace vexo::sim
