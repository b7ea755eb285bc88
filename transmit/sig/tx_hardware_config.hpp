// The transmitter's configuration in the instrument's format. It goes with every transmitter instruction.
#pragma once

#include <array>
#include <cstdint>

#include "transmit/sig/level_lookup.hpp"
#include "vexo/sig.h"

namespace vexo {

inline constexpr std::uint32_t kWaveformMemorySamples = 1U << 30;
inline constexpr double kFixedSampleClockHz = 100e6;

struct TxHardwareConfig {
    std::uint32_t dwell_us;
    std::uint8_t path_code;
    LevelCodes level_codes;
    float level_dbm;  // as wanted, not as achieved
    float level_start_dbm;
    float level_stop_dbm;
    float level_step_db;

    std::uint8_t sweep_code;
    double cw_hz;
    double start_hz;
    double stop_hz;
    double step_hz;

    std::uint16_t gain_i;  // in 256ths
    std::uint16_t gain_q;
    std::uint16_t word_e;
    std::uint16_t word_f;
    std::uint32_t count_g;
    std::uint32_t offset_word;

    std::uint8_t play_class;
    std::uint8_t play_mode;
    std::uint8_t not_streaming;
    std::uint8_t play_param_p1;
    std::uint32_t play_param_p2;
    std::uint32_t play_param_p3;
    std::uint32_t play_param_p4;
    std::uint32_t repeat_count;

    std::uint8_t selector_h;
    std::uint8_t selector_j;
    std::uint8_t selector_k;
    std::uint8_t selector_l;
    std::uint8_t selector_m;
    std::uint8_t level_cap_selector;

    std::uint8_t sync_mode;
    std::uint64_t ref_clock_millihertz;
    std::uint64_t sample_clock_hz;

    std::uint32_t download_start_word;
    std::uint32_t download_end_word;
    std::uint32_t play_start_word;
    std::uint32_t play_end_word;

    std::uint8_t framing;
    std::uint8_t configuration_only;
    std::uint16_t sample_width_bits;
    std::uint8_t built;  // 1 from the first configuration on
};

std::array<std::uint8_t, 192> Encode(const TxHardwareConfig& record);

// `profile` has been clamped.
TxHardwareConfig SIG_BuildHardwareConfig(const SIG_Profile& profile, const LevelCodes& level_codes,
                                         const TransmitterTraits& transmitter);

// The word of the waveform memory that holds a sample.
std::uint32_t AddressWord(std::uint32_t sample_address, const TransmitterTraits& transmitter);

}  // namespace vexo
