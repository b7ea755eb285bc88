#include "core/device/profile_limits.hpp"

namespace vexo {
namespace {

Range<std::uint8_t> IndicesBelow(std::uint8_t count) {
    return {0, static_cast<std::uint8_t>(count - 1)};
}

}  // namespace

ProfileLimits Device_InitProfileLimits(const ModelTraits& traits, const ReceiverCalibration& calibration) {
    const Range<double> coverage = calibration.freq_strategy.CoverageHz();
    const RxGainStrategy& gains = calibration.gain_strategy;
    const double tick_s = 1 / static_cast<double>(calibration.freq_strategy.half_adc_rate_hz);
    const bool corrects_iq = traits.receiver.corrects_iq;

    ProfileLimits limits{
        .sweep_freq_hz = {coverage.min, coverage.max + kSweepOverrunHz},
        .center_freq_hz = coverage,
        .level_dbm = {-100, 23},
        .input_select = {0, traits.family == ModelFamily::kC ? 1 : 0},
        .decimation = {1, kDecimationFactors.back() / traits.receiver.hardware_decimation},
        .first_gain_state = {0, gains.state_count == 1 ? 0 : 1},
        .if_gain_row = IndicesBelow(gains.compensation_rows),
        .if_gain_column = IndicesBelow(gains.compensation_columns[0]),
        .trigger_time_s = {0, UINT32_MAX * tick_s},
        .post_trigger_time_s = {0, UINT16_MAX * tick_s},
        .offset_mode = {0, corrects_iq ? 3 : 1},
        .qdc_mode = {QDCMode_Off, corrects_iq ? QDCMode_Calibrated : QDCMode_Off},
    };
    if (traits.family == ModelFamily::kB) {
        limits.sweep_freq_hz = limits.center_freq_hz = {0, 10e9};
        limits.level_dbm.max = 30;
        limits.input_select = {2, 5};
    }
    return limits;
}

}  // namespace vexo
