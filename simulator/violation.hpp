#pragma once

#include <algorithm>
#include <stdexcept>

#include "simulator/bytes.hpp"

namespace vexo::sim {

// The host broke the protocol. Caught where the request came in, which refuses it and writes it down.
class Violation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline void Require(bool holds, const char* otherwise) {
    if (!holds) throw Violation(otherwise);
}

inline void RequireZeros(ByteView bytes, const char* otherwise) {
    Require(std::ranges::all_of(bytes, [](std::uint8_t byte) { return byte == 0; }), otherwise);
}

}  // namespace vexo::sim
