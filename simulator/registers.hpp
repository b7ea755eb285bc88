#pragma once

#include <cstdint>

#include "simulator/bytes.hpp"
#include "simulator/packet.hpp"

namespace vexo::sim {

// All that a register query can see.
struct RegisterFile {
    Identity identity;
    Gnss gnss;
    StateWords state;
    bool ready = false;
    std::uint32_t download_word = 0;
};

// The 100-byte reply. Throws for a register that does not exist, or a count that it is never asked with.
Bytes ReadRegister(const RegisterFile& file, std::uint8_t number, std::uint8_t count);

}  // namespace vexo::sim
