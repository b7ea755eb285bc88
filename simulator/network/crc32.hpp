/*
 * Computes a reflected CRC-32 bit by bit, starting from all ones and inverting at the end; empty
 * input gives 0.
 */
#pragma once

#include "simulator/bytes.hpp"

namespace vexo::sim {

inline std::uint32_t Crc32(ByteView bytes) {
    constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320;
    std::uint32_t crc = ~0U;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? kReflectedPolynomial : 0);
    }
    return ~crc;
}

}  // namespace vexo::sim
