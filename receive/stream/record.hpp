// The parts of the receiver record that all streaming modes write alike. The profiles here are clamped, and
// their decimation includes the model's own. They are given the values that the record ends up with.
#pragma once

#include <algorithm>

#include "receive/common/front_end.hpp"
#include "receive/stream/trigger.hpp"

namespace vexo {

// The largest factor that the instrument has and that is not above the one asked for.
inline std::uint32_t ListedDecimation(std::uint32_t decimation) {
    const auto above = std::ranges::upper_bound(kDecimationFactors, decimation);
    return above == kDecimationFactors.begin() ? *above : *(above - 1);
}

// Gain, tuning, decimation and the trigger's selectors. RC_NotSupported, with nothing written, if no gain
// state reaches the reference level: the record would name a level that was never applied.
template <typename Profile>
[[nodiscard]] Status WriteStreamFields(const ReceiverCalibration& calibration, OutputKind kind,
                                       Profile& profile, RxHardwareConfig& record, std::uint32_t& gain_code) {
    VEXO_TRY(SelectGain(calibration, {profile.CenterFreq, profile.CenterFreq}, profile, record, gain_code));
    WriteFrontEnd(profile, record);
    record.output_kind = kind;
    record.acquisition_kind = AcquisitionKind::kFixedFrequency;
    record.center_freq = Truncate<std::int64_t>(profile.CenterFreq);
    record.decimation = profile.Decimation = ListedDecimation(profile.Decimation);

    if (profile.TriggerSource == TriggerSource_SpectrumMask && kind != OutputKind::kRealTimeSpectrum) {
        profile.TriggerSource = TriggerSource_Bus;
    }
    WriteTriggerSelectors(profile, record);
    return RC_Ok;
}

template <typename Profile>
IqCorrection IqCorrectionOf(const ReceiverCalibration& calibration, const Profile& profile) {
    constexpr std::int32_t kManualOffsets = 2;
    const auto fixed_point = [](float term) { return Truncate<std::int16_t>(term * 16384.0); };

    IqCorrection correction{.offset_mode = static_cast<std::uint8_t>(profile.OffsetMode),
                            .qdc_mode = static_cast<std::uint8_t>(profile.QDCMode)};
    if (profile.OffsetMode == kManualOffsets) {
        const bool mirrored = calibration.freq_strategy.BandAt(profile.CenterFreq).Path().Mirrored();
        correction.offsets = mirrored ? std::array{profile.OffsetA, profile.OffsetB}
                                      : std::array{profile.OffsetB, profile.OffsetA};
    }
    if (profile.QDCMode != QDCMode_Off) {
        correction.qdc_terms = {fixed_point(profile.QDCTerm1), fixed_point(profile.QDCTerm2),
                                fixed_point(profile.QDCTerm3)};
    }
    return correction;
}

}  // namespace vexo
