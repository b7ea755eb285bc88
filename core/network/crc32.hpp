#pragma once

#include <cstdint>

#include "support/wire.hpp"

namespace vexo {

// The standard reflected CRC-32, as Ethernet and zip files use it.
std::uint32_t Net_ComputeCrc32(Bytes bytes);

}  // namespace vexo
