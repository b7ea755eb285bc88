#include "core/network/crc32.hpp"

#include <liquid/liquid.h>

namespace vexo {

std::uint32_t Net_ComputeCrc32(Bytes bytes) {
    // liquid-dsp only reads the message, though its declaration does not say so.
    return crc_generate_key(LIQUID_CRC_32, const_cast<std::uint8_t*>(bytes.data()),
                            static_cast<unsigned>(bytes.size()));
}

}  // namespace vexo
