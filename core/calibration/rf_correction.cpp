#include "core/calibration/rf_correction.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/calibration/if_correction.hpp"
#include "dsp/interpolate.hpp"
#include "dsp/samples.hpp"
#include "dsp/window.hpp"

namespace vexo {
namespace {

// A run of neighbouring points of a grid or a list.
struct Run {
    std::size_t first = 0;
    std::size_t count = 0;
};

// The points from the last one at or below the span to the first one at or above it, as far as the grid goes.
Run PointsAround(const RfGrid& grid, Range<double> span_hz) {
    if (grid.points == 0) return {};
    const auto position = [&](double frequency_hz) {
        return (frequency_hz - grid.FrequencyHz(0)) / grid.step_hz;
    };
    const std::size_t end = grid.points - 1;
    const std::size_t first = std::min(Truncate<std::size_t>(position(span_hz.min)), end);
    const std::size_t last = std::clamp(Truncate<std::size_t>(std::ceil(position(span_hz.max))), first, end);
    return {first, last - first + 1};
}

RfTemperatureChoice ChooseTemperatures(const RfaCalData& rfa, Temperature temperature) {
    RfTemperatureChoice choice{.base = NearestTemperature(rfa.base_temperatures, temperature)};
    for (std::size_t index = 0; index < rfa.drift_temperatures.size(); ++index) {
        choice.drift_upper = index;
        if (rfa.drift_temperatures[index] >= temperature) break;
        choice.drift_lower = index;
    }
    return choice;
}

// The curves of one band, for one gain setting and temperature.
class BandCurves {
public:
    BandCurves(const RfaCalData& rfa, GainCodeWord gain, std::size_t band, Temperature temperature)
        : fine_grid_(rfa.fine_layout.grids[band]), coarse_grid_(rfa.coarse_layout.grids[band]) {
        const std::size_t state = std::min<std::size_t>(gain.GainState(), rfa.state_count - 1);
        const auto curve = [&](const RfCurveLayout& layout, const RfCurveSet& set, std::size_t index) {
            if (set.empty()) return Values();
            const std::size_t offset = AtOrLast(layout.offsets[state][band], gain.GainStep());
            return Values(set[index]).subspan(offset);
        };

        const RfTemperatureChoice choice = ChooseTemperatures(rfa, temperature);
        base_fine_ = curve(rfa.fine_layout, rfa.base_fine, choice.base);
        if (rfa.drift_coarse.empty()) return;

        base_coarse_ = curve(rfa.coarse_layout, rfa.base_coarse, choice.base);
        lower_ = curve(rfa.coarse_layout, rfa.drift_coarse, choice.drift_lower);
        upper_ = curve(rfa.coarse_layout, rfa.drift_coarse, choice.drift_upper);
        const int lower = rfa.drift_temperatures[choice.drift_lower];
        const int upper = rfa.drift_temperatures[choice.drift_upper];
        if (upper != lower) {
            warmth_ = static_cast<float>(temperature - lower) / static_cast<float>(upper - lower);
        }
    }

    const RfGrid& FineGrid() const { return fine_grid_; }
    const RfGrid& CoarseGrid() const { return coarse_grid_; }

    float BaseDb(std::size_t fine_point) const { return At(base_fine_, fine_point); }

    // How far the response has moved from the base temperature's, at the coarse points from `first` on.
    void Drift(std::size_t first, std::span<double> frequencies_hz, std::span<float> drift_db) const {
        for (std::size_t index = 0; index < drift_db.size(); ++index) {
            const std::size_t point = first + index;
            const float lower_db = At(lower_, point);
            frequencies_hz[index] = coarse_grid_.FrequencyHz(point);
            drift_db[index] = lower_db + (At(upper_, point) - lower_db) * warmth_ - At(base_coarse_, point);
        }
    }

private:
    using Values = std::span<const float>;

    // A band without a curve of its own borrows one, which may end too soon.
    static float At(Values curve, std::size_t point) { return curve.empty() ? 0 : AtOrLast(curve, point); }

    RfGrid fine_grid_;
    RfGrid coarse_grid_;
    Values base_fine_;
    Values base_coarse_;
    Values lower_;
    Values upper_;
    float warmth_ = 0;  // 0 at the lower drift temperature, 1 at the upper
};

bool HasCurves(const ReceiverCalibration& calibration) {
    return calibration.rfa && calibration.rfa->state_count > 0 && !calibration.rfa->fine_layout.grids.empty();
}

std::size_t StoredBand(const RfaCalData& rfa, const DeviceState& state) {
    return std::min<std::size_t>(PathWord(state).Band(), rfa.fine_layout.grids.size() - 1);
}

// The base curve at a fine point, with the drift interpolated there from the coarse points on either side:
// the last coarse point at or below it and the first at or above it. That is a single point where the fine
// point lies on a coarse one, or beyond either end of the coarse grid, which then holds its end value.
float ResponseAtPoint(const BandCurves& curves, std::size_t fine_point) {
    const double frequency_hz = curves.FineGrid().FrequencyHz(fine_point);
    const Run around = PointsAround(curves.CoarseGrid(), {frequency_hz, frequency_hz});

    std::array<double, 2> frequencies_hz{};
    std::array<float, 2> values_db{};
    const auto around_hz = std::span(frequencies_hz).first(around.count);
    const auto around_db = std::span(values_db).first(around.count);
    curves.Drift(around.first, around_hz, around_db);

    float drift_db = 0;
    DSP_InterpolateLinear(around_hz, around_db, {&frequency_hz, 1}, {&drift_db, 1});
    return curves.BaseDb(fine_point) + drift_db;
}

// Interpolates between just those of the host's points that enclose the span.
void Compensation(const FreqResponseCompensation& compensation, Range<double> span_hz,
                  std::span<const double> frequencies_hz, std::span<float> values_db) {
    const std::span points_hz(compensation.frequencies_hz);
    std::size_t first = 0;
    for (std::size_t point = 0; point < points_hz.size(); ++point) {
        if (points_hz[point] <= span_hz.min) first = point;
    }
    std::size_t count = 0;
    while (first + count < points_hz.size()) {
        if (points_hz[first + count++] >= span_hz.max) break;
    }
    DSP_InterpolateLinear(points_hz.subspan(first, count),
                          std::span(compensation.values_db).subspan(first, count), frequencies_hz, values_db);
}

}  // namespace

float RfCorrectionDb(const ReceiverCalibration& calibration, const DeviceState& state,
                     Temperature temperature) {
    if (!HasCurves(calibration)) return 0;
    const RfaCalData& rfa = *calibration.rfa;
    const BandCurves curves(rfa, GainCodeWord(state), StoredBand(rfa, state), temperature);
    const RfGrid& grid = curves.FineGrid();
    if (grid.points == 0) return 0;

    if (grid.points == 1 || grid.step_hz == 0) return ResponseAtPoint(curves, 0);

    // Between the two fine points around the frequency. Below the grid its first step's slope carries on, and
    // beyond it its last step's.
    const auto frequency_hz = static_cast<double>(state.Frequency);
    const double steps_above_start = (frequency_hz - grid.FrequencyHz(0)) / grid.step_hz;
    const std::size_t upper =
        std::clamp<std::size_t>(Truncate<std::size_t>(std::ceil(steps_above_start)), 1, grid.points - 1);
    const double lower_db = ResponseAtPoint(curves, upper - 1);
    const double rise_db = ResponseAtPoint(curves, upper) - lower_db;
    return static_cast<float>(lower_db +
                              rise_db * (frequency_hz - grid.FrequencyHz(upper - 1)) / grid.step_hz);
}

float CompensatedRfCorrectionDb(const ReceiverCalibration& calibration, const DeviceState& state,
                                Temperature temperature) {
    const auto frequency_hz = static_cast<double>(state.Frequency);
    float compensation_db = 0;
    Compensation(calibration.compensation, {frequency_hz, frequency_hz}, {&frequency_hz, 1},
                 {&compensation_db, 1});
    return RfCorrectionDb(calibration, state, temperature) + compensation_db;
}

float AmplitudeScale(float rf_correction_db) {
    // The curves are measured on the instrument's spectra. Raw samples have 8 bits fewer, and no window.
    constexpr double kEightBitsDb = 48.1308036;
    return static_cast<float>(std::pow(10.0, (rf_correction_db - kFlatTopLossDb + kEightBitsDb) / 20));
}

float SampleScale(float amplitude_scale, float if_gain_db) {
    const auto volts = static_cast<float>(amplitude_scale / std::sqrt(kMilliwattsPerSquareVolt));
    return static_cast<float>(volts / std::pow(10.0, if_gain_db / 20.0));
}

void HopCorrector::AppendBand(const RfaCalData& rfa, const SweepHop& hop, std::size_t band) {
    const BandCurves curves(rfa, GainCodeWord(hop.state), band, hop.temperature);
    const Run coarse = PointsAround(curves.CoarseGrid(), hop.span_hz);
    drift_.Resize(coarse.count);
    curves.Drift(coarse.first, drift_.frequencies_hz, drift_.values_db);

    const Run fine = PointsAround(curves.FineGrid(), hop.span_hz);
    response_.Resize(response_.values_db.size() + fine.count);
    const auto frequencies_hz = std::span(response_.frequencies_hz).last(fine.count);
    const auto values_db = std::span(response_.values_db).last(fine.count);
    for (std::size_t index = 0; index < fine.count; ++index) {
        frequencies_hz[index] = curves.FineGrid().FrequencyHz(fine.first + index);
    }
    DSP_InterpolateLinear(drift_.frequencies_hz, drift_.values_db, frequencies_hz, values_db);
    for (std::size_t index = 0; index < fine.count; ++index) {
        values_db[index] += curves.BaseDb(fine.first + index);
    }
}

RfTemperatureChoice HopCorrector::Compute(const ReceiverCalibration& calibration, const SweepHop& hop,
                                          std::span<const double> frequencies_hz,
                                          std::span<float> correction_db) {
    response_.Resize(0);
    if (HasCurves(calibration)) {
        const RfaCalData& rfa = *calibration.rfa;
        const std::size_t band = StoredBand(rfa, hop.state);

        // The direct path is not tuned, so one hop of it can reach down into the band before.
        const bool straddles = PathWord(hop.state).IsDirect() && band > 0 &&
                               hop.span_hz.min < rfa.fine_layout.grids[band].FrequencyHz(0) &&
                               rfa.coarse_layout.grids[band - 1].points > 0;
        if (straddles) AppendBand(rfa, hop, band - 1);
        AppendBand(rfa, hop, band);
    }
    DSP_InterpolateLinear(response_.frequencies_hz, response_.values_db, frequencies_hz, correction_db);

    compensation_db_.resize(correction_db.size());
    Compensation(calibration.compensation, hop.span_hz, frequencies_hz, compensation_db_);

    const float offset_db = hop.device_offset_db - IfGainDb(calibration.ifa, hop.temperature, hop.state);
    for (std::size_t point = 0; point < correction_db.size(); ++point) {
        correction_db[point] = correction_db[point] + compensation_db_[point] + offset_db;
    }

    return calibration.rfa ? ChooseTemperatures(*calibration.rfa, hop.temperature) : RfTemperatureChoice();
}

}  // namespace vexo
