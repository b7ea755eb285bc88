// What the receive modes hold their profiles to, as far as it depends on the model and its calibration.
// The ranges that every instrument shares stand in each mode's clamp.
#pragma once

#include <array>
#include <cstdint>

#include "core/bus/model_traits.hpp"
#include "core/calibration/receiver_calibration.hpp"

namespace vexo {

inline constexpr std::array<std::uint32_t, 13> kDecimationFactors{1,   2,   4,   8,    16,   32,  64,
                                                                  128, 256, 512, 1024, 2048, 4096};
inline constexpr std::uint32_t kMinInstrumentFftSize = 32;
inline constexpr std::uint32_t kMaxInstrumentFftSize = 2048;
inline constexpr Range kRefClockLimitsHz{5e6, 400e6};
inline constexpr double kSweepOverrunHz = 20e6;  // how far beyond its last band an instrument may sweep

struct ProfileLimits {
    Range<double> sweep_freq_hz;
    Range<double> center_freq_hz;
    Range<double> level_dbm;  // reference and trigger levels
    Range<std::int32_t> input_select;
    Range<std::uint32_t> decimation;  // as the host sees it
    Range<std::int32_t> first_gain_state;
    Range<std::uint8_t> if_gain_row;
    Range<std::uint8_t> if_gain_column;
    Range<double> trigger_time_s;  // pre-trigger time, delay, window and repeat period
    Range<double> post_trigger_time_s;
    Range<std::int32_t> offset_mode;
    Range<std::int32_t> qdc_mode;
};

ProfileLimits Device_InitProfileLimits(const ModelTraits& traits, const ReceiverCalibration& calibration);

}  // namespace vexo
