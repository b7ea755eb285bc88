#pragma once

#include "receive/swp/engine/hop_trace.hpp"

namespace vexo {

// Unpacks a spectrum that the instrument has computed and detected: linear values in FFT order, then the
// position of each within its cell. RC_PacketMismatch unless it fills `trace` and every position lies inside
// its own cell.
[[nodiscard]] Status DecodeInstrumentSpectrum(const Packet& packet, const HopGeometry& geometry,
                                              HopTrace& trace);

// Only the levels of such a spectrum, by rising frequency. RC_PacketMismatch if it has more than `most`.
[[nodiscard]] Status DecodeInstrumentLevels(const Packet& packet, std::uint32_t most, HopTrace& trace);

}  // namespace vexo
