// Named views of the packed words in a DeviceState.
#pragma once

#include <cstdint>

#include "support/numeric.hpp"
#include "support/status.hpp"

namespace vexo {

class StatusWord {
public:
    explicit constexpr StatusWord(const DeviceState& state) : word_(state.StatusWord) {}

    // Reported to the host as the synchronisation mode in force.
    constexpr bool Synchronised() const { return Bit(4); }

    // The code of the first fault that the word shows, or RC_Ok.
    constexpr Status Fault() const {
        if (!Bit(0)) return RC_StatusBit0Clear;
        if (!Bit(3)) return RC_StatusBit3Clear;
        if (!Bit(2)) return RC_StatusBit2Clear;
        if (!Bit(1)) return RC_StatusBit1Clear;
        if (Bit(5)) return RC_StatusBit5Set;
        if (Bit(15)) return RC_StatusBit15Set;
        if (Bit(7)) return RC_StatusBit7Set;
        if (Bit(6)) return RC_StatusBit6Set;
        return Bit(8) ? RC_Ok : RC_StatusBit8Clear;
    }

private:
    constexpr bool Bit(unsigned number) const { return Bits(word_, number) != 0; }

    std::uint16_t word_;
};

// What a packet's state means for its data: a fault, else the over-range warning, else RC_Ok.
constexpr Status PacketStatus(const DeviceState& state) {
    VEXO_TRY(StatusWord(state).Fault());
    return state.OverRangeWord != 0 ? RC_OverRange : RC_Ok;
}

class GainCodeWord {
public:
    explicit constexpr GainCodeWord(const DeviceState& state) : word_(state.GainCodeWord) {}

    constexpr unsigned GainStep() const { return Bits(word_, 0, 5); }
    constexpr unsigned GainState() const { return Bits(word_, 5, 3); }
    constexpr unsigned IfGainColumn() const { return Bits(word_, 8, 5); }
    constexpr unsigned IfGainRow() const { return Bits(word_, 13, 3); }

private:
    std::uint16_t word_;
};

// The band a signal took and the path through it. An RxBand's flags share all but the band number.
class PathWord {
public:
    explicit constexpr PathWord(std::uint32_t word) : word_(word) {}
    explicit constexpr PathWord(const DeviceState& state) : word_(state.BandAndPathWord) {}

    constexpr unsigned Band() const { return Bits(word_, 0, 8); }
    constexpr unsigned Path() const { return Bits(word_, 8, 8); }  // also picks the local oscillator

    // The direct path has no IF flatness, IF gain or IQ imbalance tables.
    constexpr bool IsDirect() const { return Path() == 3; }

    // Not 0 on a path whose levels include the IF gain compensation.
    constexpr unsigned IfFilter() const { return Bits(word_, 24, 3); }
    constexpr bool IsCompensated() const { return IfFilter() != 0; }

    // Each conversion on the high side mirrors the spectrum behind it.
    constexpr bool LoHighSide() const { return Bits(word_, 27) != 0; }
    constexpr bool IfHighSide() const { return Bits(word_, 28) != 0; }
    constexpr bool Mirrored() const { return Bits(word_, 29) != 0; }

private:
    std::uint32_t word_;
};

class GnssFlags {
public:
    explicit constexpr GnssFlags(const DeviceState& state) : word_(state.GNSSFlags) {}

    constexpr bool StatusBit0() const { return Bits(word_, 0) != 0; }
    constexpr bool StatusBit1() const { return Bits(word_, 1) != 0; }
    constexpr bool AntennaState() const { return Bits(word_, 2) != 0; }
    constexpr bool DocxoMode() const { return Bits(word_, 3) == 0; }
    constexpr std::uint8_t Satellites() const { return static_cast<std::uint8_t>(Bits(word_, 8, 8)); }

private:
    std::uint16_t word_;
};

}  // namespace vexo
