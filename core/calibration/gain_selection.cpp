#include "core/calibration/gain_selection.hpp"

#include <algorithm>
#include <limits>
#include <optional>

namespace vexo {
namespace {

constexpr int kMaxLevelMoveDb = 199;

// The levels that a state can provide in a run of bands. Only the lower end decides whether it is a
// candidate: above the upper end the instrument simply gives all the gain it has.
struct StateReach {
    std::uint16_t state;
    float lowest_db = -std::numeric_limits<float>::infinity();   // in all of the bands
    float highest_db = -std::numeric_limits<float>::infinity();  // in any of them
};

std::vector<StateReach> ReachOfStates(const ReceiverCalibration& calibration, const RxGainRequest& request,
                                      std::size_t first_band, std::size_t last_band) {
    const RxGainStrategy& gain = calibration.gain_strategy;
    const float if_gain_db =
        AtOrLast(AtOrLast(gain.compensation_db, request.if_gain_row), request.if_gain_column);

    std::vector<StateReach> reaches;
    for (auto state = static_cast<std::uint16_t>(request.first_state); state < gain.state_count; ++state) {
        StateReach reach{state};
        for (std::size_t band = first_band; band <= last_band; ++band) {
            const bool compensated = calibration.freq_strategy.bands[band].Path().IsCompensated();
            const float compensation_db = compensated ? if_gain_db : 0;
            const float top_db = gain.max_level_dbm[state][band];
            const float depth_db =
                static_cast<float>(gain.step_count[state][band] - 1) * gain.step_db[state][band];
            reach.lowest_db = std::max(reach.lowest_db, top_db - depth_db + compensation_db);
            reach.highest_db = std::max(reach.highest_db, top_db + compensation_db);
        }
        reaches.push_back(reach);
    }
    return reaches;
}

std::optional<std::uint16_t> PickState(std::span<const StateReach> reaches, float level_db, bool take_last) {
    std::optional<std::uint16_t> picked;
    for (const StateReach& reach : reaches) {
        if (reach.lowest_db <= level_db && (take_last || !picked)) picked = reach.state;
    }
    return picked;
}

}  // namespace

Status Device_SelectRxGainState(const ReceiverCalibration& calibration, const RxGainRequest& request,
                                RxGainResult& result) {
    const RxFreqStrategy& bands = calibration.freq_strategy;
    result = {.first_band = bands.BandIndexAt(request.start_hz),
              .last_band = bands.BandIndexAt(request.stop_hz)};
    if (request.first_state > 1 || bands.band_count == 0) return RC_NotSupported;

    const std::vector reaches = ReachOfStates(calibration, request, result.first_band, result.last_band);
    auto level_db = static_cast<float>(request.level_db);

    // The level as asked, then up to 199 dB higher, a dB at a time. This is the whole of a search that moves
    // the level 1 dB up or down in each pass: a state is a candidate once the level reaches the lowest that
    // it provides in every band, so a lower level never finds one. Once the first try has failed, the level
    // therefore rises, and only if some state provides more than it; otherwise the search would go down and
    // fail.
    const bool may_rise =
        std::ranges::any_of(reaches, [&](const StateReach& reach) { return level_db < reach.highest_db; });
    for (int moved_db = 0; moved_db <= (may_rise ? kMaxLevelMoveDb : 0); ++moved_db) {
        if (const auto state = PickState(reaches, level_db, request.policy == GainPolicy_Last)) {
            result.level_db = level_db;
            result.state = *state;
            result.state_0_of_several = *state == 0 && calibration.gain_strategy.state_count > 1;
            return RC_Ok;
        }
        level_db += 1;
    }
    return RC_NotSupported;
}

}  // namespace vexo
