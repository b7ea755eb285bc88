// The network analyser's configuration in the instrument's format.
#pragma once

#include <array>
#include <cstdint>

#include "vexo/vna.h"

namespace vexo {

inline constexpr std::uint32_t kVnaAdcRateHz = 200'000'000;
inline constexpr std::uint32_t kVnaDecimation = 8;
inline constexpr std::int64_t kVnaSampleRateHz = kVnaAdcRateHz / 2 / kVnaDecimation;

// The instrument is told this offset, and the source is taken to appear so far below zero in both channels.
inline constexpr std::int64_t kVnaToneOffsetHz = 1'562'500 / kVnaDecimation;

// An int16_t I and an int16_t Q.
inline constexpr std::uint32_t kVnaSampleBytes = 4;

struct VnaHardwareConfig {
    std::uint32_t point_time_us;
    std::uint8_t path_code;
    std::uint8_t sweep_code;
    std::uint8_t port_code;

    std::int32_t source_level_dbm;
    std::int32_t level_l1;
    std::int32_t level_l2;
    std::int32_t level_l3;
    std::int32_t level_l4;

    std::int64_t cw_hz;
    std::int64_t start_hz;
    std::int64_t stop_hz;
    std::int64_t step_hz;

    std::uint8_t selector_s1;
    std::uint8_t selector_s2;
    std::uint8_t selector_s3;
    std::uint8_t selector_s4;

    std::uint8_t sync_mode;
    std::uint64_t ref_clock_millihertz;

    // Of both channels together, at one point.
    std::uint32_t samples;
    std::uint32_t sample_bytes;
    std::uint32_t fft_bytes;  // the samples rounded up to a power of two
};

std::array<std::uint8_t, 152> Encode(const VnaHardwareConfig& record);

// `profile` has been clamped, and its points fit a packet.
VnaHardwareConfig VNA_BuildHardwareConfig(const VNA_Profile& profile);

}  // namespace vexo
