#include "simulator/receiver/hardware.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace vexo::sim {
namespace {

using std::numbers::pi;

// At a nominal gain of 0 dB, 0 dBm lies 6 dB below full scale: room for all the ripple and drift.
constexpr double kConversionGainDb = 119;

// A filter's response: odd and even about the centre, and level 800 points out, where a hop ends.
struct FilterShape {
    double tilt_db;
    double bow_db;

    double At(double point) const {
        const double sine = std::sin(pi * (std::clamp(point, 0.0, kIfPoints - 1.0) - kIfCentre) / 1600);
        return sine * (tilt_db + bow_db * sine);
    }
};

// Cold, then warm.
constexpr FilterShape kGroupA[2][Hardware::kExtendedFilters] = {
    {{0.5, -0.6}, {-0.3, -0.7}, {1.0, 0.3}, {-1.0, -0.2}},
    {{1.0, -0.4}, {-0.8, -0.5}, {0.4, 0.5}, {-1.2, 0.3}},
};
// Filter 0 is gentle enough to survive the smoothing that the host applies for wide bandwidths.
constexpr FilterShape kGroupB[2][Hardware::kIfRows] = {
    {{-0.4, 0.2}, {-0.4, 0.6}},
    {{0.6, -0.3}, {-0.9, -0.4}},
};

std::size_t Zone(std::span<const int> temperatures, int temperature) {
    const auto distance = [&](int candidate) { return std::abs(candidate - temperature); };
    return std::ranges::min_element(temperatures, {}, distance) - temperatures.begin();
}

// Bent at every calibration temperature, so that only the right pair of them interpolates it.
double DriftDb(int temperature) {
    constexpr std::array kDriftDb{0.8, 0.6, -0.6, -2.4};
    const auto& at = Hardware::kDriftTemperatures;
    const int bounded = std::clamp(temperature, at.front(), at.back());
    std::size_t upper = 1;
    while (at[upper] < bounded) ++upper;
    const double share = static_cast<double>(bounded - at[upper - 1]) / (at[upper] - at[upper - 1]);
    return std::lerp(kDriftDb[upper - 1], kDriftDb[upper], share);
}

std::vector<Band> MakeBands(double top_hz, bool gap) {
    using Flags = BandFlags;
    return {
        {9e3, 120e6, 60e6, Flags::Of(Flags::kDirectPath, 0)},
        {20e6, 1.3e9, 1.2e9, Flags::Of(0, 1)},
        {1.1e9, 2.9e9, 2.8e9, Flags::Of(1, 1, Flags::kMirrorsA)},
        {gap ? 3.2e9 : 2.7e9, 4.6e9, 4.5e9, Flags::Of(2, 2, Flags::kUpperIf | Flags::kMirrorsB)},
        {4.4e9, top_hz, top_hz, Flags::Of(1, 2, Flags::kMirrorsA | Flags::kMirrorsB)},
    };
}

}  // namespace

Hardware::Hardware(const Identity& identity, const HardwareOptions& options)
    : identity_(identity),
      if_board_(options.if_board),
      bands_(MakeBands(identity.TopFrequencyHz(), options.band_gap)) {}

bool Hardware::Hears(double frequency_hz) const {
    const auto in_gap = [&](const Band& below, const Band& above) {
        return frequency_hz > below.stop_hz && frequency_hz < above.start_hz;
    };
    return std::ranges::adjacent_find(bands_, in_gap) == bands_.end();
}

GainState Hardware::Gain(std::size_t gain_state, std::size_t band) {
    const double loss_db = 0.5 * static_cast<double>(band);
    return gain_state == 0 ? GainState{6, 3.0, 27 - loss_db} : GainState{15, 3.5, 9 - loss_db};
}

// From 0 at the band's start to 1 at its stop, and level beyond. A narrow band gets only part of the way, so
// that no response is steep enough to tell a tone from the coarse trace point that holds it.
double Hardware::PlaceInBand(std::size_t band, double frequency_hz) const {
    const Band& range = bands_.at(band);
    constexpr double kShortestRunHz = 1.2e9;
    const double above_start_hz = std::clamp(frequency_hz, range.start_hz, range.stop_hz) - range.start_hz;
    return above_start_hz / std::max(range.stop_hz - range.start_hz, kShortestRunHz);
}

double Hardware::RfRipple(const Route& route, double frequency_hz) const {
    const auto phase =
        static_cast<double>(route.band + 2 * route.gain_state) + 0.3 * static_cast<double>(route.gain_step);
    return std::sin(pi * PlaceInBand(route.band, frequency_hz) + phase);
}

double Hardware::RfGain(const Route& route, double frequency_hz, int temperature) const {
    const GainState state = Gain(route.gain_state, route.band);
    const double nominal_db = state.top_db - state.step_db * static_cast<double>(route.gain_step);
    const double place = PlaceInBand(route.band, frequency_hz);
    return kConversionGainDb + nominal_db - place + RfRipple(route, frequency_hz) +
           DriftDb(temperature) * (1 + place / 2);
}

double Hardware::IfGain(std::size_t row, std::size_t column, int temperature) {
    const auto zone = static_cast<double>(Zone(kIfGainTemperatures, temperature));
    return -2.5 + static_cast<double>(column) + 0.7 * static_cast<double>(row) - 0.4 * zone;
}

double Hardware::GroupAGain(std::size_t filter, double point, int temperature) {
    return kGroupA[Zone(kGroupATemperatures, temperature)][filter].At(point);
}

double Hardware::GroupBGain(std::size_t filter, double point, int temperature) {
    return kGroupB[Zone(kGroupBTemperatures, temperature)][filter].At(point);
}

int Hardware::GroupBSlope(std::size_t filter) const {
    if (if_board_ == IfBoard::kOriginal) return 4;
    return filter == 0 ? 9 : -6;
}

IfPosition Hardware::LocateInIf(BandFlags flags, double offset_hz, bool decimating,
                                double group_b_shift) const {
    // A quadrature mixer moves a decimated band off the centre of its first filter, away from 0 Hz.
    const double group_a_shift = identity_.HasQuadratureMixer() && decimating ? 410 : 0;
    const double point = kIfCentre + offset_hz / identity_.SampleRateHz() * kIfPoints;
    const double mirrored = kIfPoints - 1 - point;
    return {group_a_shift + ((flags.word & BandFlags::kMirrorsA) != 0 ? mirrored : point),
            group_b_shift + ((flags.word & BandFlags::kMirrorsB) != 0 ? mirrored : point)};
}

double Hardware::IfFilterGain(const Route& route, double offset_hz, bool decimating, int temperature) const {
    const BandFlags flags = bands_.at(route.band).flags;
    if (flags.Direct()) return 0;

    const int warming = temperature - kGroupBTemperatures[Zone(kGroupBTemperatures, temperature)];
    const double shift = warming * GroupBSlope(route.if_row) / 1000.0;
    const IfPosition position = LocateInIf(flags, offset_hz, decimating, shift);
    const bool extended = if_board_ == IfBoard::kExtended && !identity_.HasOldFirmware();
    const std::size_t filter = extended ? route.band - 1 : flags.StandardFilter();
    return GroupAGain(filter, position.group_a, temperature) +
           GroupBGain(route.if_row, position.group_b, temperature);
}

IqImbalance Hardware::Imbalance(double frequency_hz, int temperature) const {
    if (!identity_.HasQuadratureMixer()) return {};
    const double turn = std::ceil(frequency_hz / kImbalanceStepHz) +
                        static_cast<double>(2 * Zone(kImbalanceTemperatures, temperature));
    return {1 + 0.012 * std::sin(turn), 0.03 * std::cos(turn)};
}

}  // namespace vexo::sim
