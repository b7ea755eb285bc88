#include "receive/meas/peak_search.hpp"

#include <algorithm>
#include <vector>

#include "receive/swp/readers.hpp"

namespace vexo {
namespace {

constexpr double kLowestPeakHz = 500e3;

// The point nearest to the lowest frequency that counts.
std::size_t FirstPointSearched(std::span<const double> frequencies_hz) {
    if (frequencies_hz.front() >= kLowestPeakHz) return 0;
    if (!(frequencies_hz.back() > kLowestPeakHz)) return frequencies_hz.size() - 1;

    const auto above = std::ranges::find_if(frequencies_hz, [](double hz) { return hz >= kLowestPeakHz; });
    const auto below = above - 1;
    return Nearest<std::size_t>(static_cast<double>(below - frequencies_hz.begin()) +
                                (kLowestPeakHz - *below) / (*above - *below));
}

}  // namespace

TracePeak FindTracePeak(std::span<const double> frequencies_hz, std::span<const float> levels_dbm) {
    const std::size_t first = FirstPointSearched(frequencies_hz);
    const auto searched = levels_dbm.subspan(first);
    const auto highest = std::ranges::max_element(searched);
    return {frequencies_hz[first + (highest - searched.begin())], *highest};
}

Status SweepForPeak(DeviceCore& core, SweepState& sweep, const SWP_Profile& in, SWP_Profile& out,
                    TracePeak& peak) {
    SWP_TraceInfo info{};
    VEXO_TRY(SWP_Configuration(core, sweep, in, out, info));
    if (info.TotalPoints == 0) return RC_InvalidConfiguration;

    std::vector<double> frequencies_hz(info.TotalPoints);
    std::vector<float> levels_dbm(info.TotalPoints);
    MeasAuxInfo aux{};
    const Status status = SWP_GetFullSweep(core, sweep, {frequencies_hz.data(), levels_dbm.data()}, aux);
    if (HasPeak(status)) peak = FindTracePeak(frequencies_hz, levels_dbm);
    return status;
}

Status MEAS_PeakSearch(DeviceCore& core, SweepState& sweep, const SWP_Profile& in, SWP_Profile& out,
                       double& frequency_hz, float& level_dbm) {
    TracePeak peak{};
    const Status status = SweepForPeak(core, sweep, in, out, peak);
    if (!HasPeak(status)) return status;
    frequency_hz = peak.frequency_hz;
    // The mean power of a point's bins says little about a peak among them.
    if (out.SweepDetector != SweepDetector_Rms) level_dbm = peak.level_dbm;
    return status;
}

}  // namespace vexo
