#include "receive/rta/level_codes.hpp"

#include "core/calibration/if_correction.hpp"
#include "core/calibration/rf_correction.hpp"

namespace vexo {

float LevelOffsetDbm(const ReceiverCalibration& calibration, const DeviceState& state) {
    constexpr double kUncorrectedDbm = -42;
    const double rf_correction_db = CompensatedRfCorrectionDb(calibration, state, state.Temperature);
    const double if_gain_db = IfGainDb(calibration.ifa, state.Temperature, state);
    return static_cast<float>(rf_correction_db - if_gain_db + kUncorrectedDbm);
}

void SwapHalves(Bytes line, MutableBytes swapped) {
    const std::size_t half = line.size() / 2;
    std::ranges::copy(line.first(half), swapped.subspan(half).begin());
    std::ranges::copy(line.subspan(half), swapped.begin());
}

void CountCodes(Bytes line, std::uint16_t* bitmap) {
    const std::size_t points = line.size();
    const auto count = [points](Bytes codes, std::uint16_t* columns) {
// Most of a read is spent here, and unrolling saves a quarter of it.
#pragma GCC unroll 8
        for (std::size_t i = 0; i < codes.size(); ++i) ++columns[codes[i] * points + i];
    };
    count(line.first(points / 2), bitmap + points / 2);
    count(line.subspan(points / 2), bitmap);
}

}  // namespace vexo
