#pragma once

#include <cstdint>

namespace vexo::sim {

// Who an instrument is, and what follows from that. Nothing else looks at a model or a version number.
struct Identity {
    std::uint64_t uid = 0x0123456789ABCDEF;
    std::uint16_t model = 60;
    std::uint16_t hardware_version = 3;
    std::uint32_t mcu_version = 0x3740;  // 55.64: the major number is byte 1, the minor byte 0
    std::uint32_t fpga_version = 0x3741;
    std::uint32_t uid_extension = 0x5EC0FFEE;

    bool HasQuadratureMixer() const;
    bool HasTransmitter() const;
    bool HasAnalyser() const;
    bool HasOldFirmware() const;
    bool TakesHopCount() const;
    double SampleRateHz() const;  // undecimated: half the converter's clock
    double TopFrequencyHz() const;
    std::uint32_t SamplesPerMemoryWord() const;
};

}  // namespace vexo::sim
