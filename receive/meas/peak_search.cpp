/*
 * Finds the strongest point of a sweep without storing the trace. The sweep is configured, then
 * each hop read is fed to a finder that keeps just its best point so far and the last one it
 * passed over.
 */
#include "receive/meas/peak_search.hpp"

#include "receive/swp/readers.hpp"

namespace vexo {
namespace {

constexpr double kLowestPeakHz = 500e3;

}  // namespace

// Pieces must come in rising frequency: once a highest point exists, the lower limit is no longer
// tested. Of equal levels the earlier point stays.
void PeakFinder::Add(std::span<const double> frequencies_hz, std::span<const float> levels_dbm) {
    for (std::size_t index = 0; index < levels_dbm.size(); ++index) {
        const TracePeak point{frequencies_hz[index], levels_dbm[index]};
        if (highest_) {
            if (point.level_dbm > highest_->level_dbm) highest_ = point;
        } else if (point.frequency_hz >= kLowestPeakHz) {
            // The search begins with the point nearest to that frequency, which may be the one before.
            const bool begins_before = passed_over_ && kLowestPeakHz - passed_over_->frequency_hz <
                                                           point.frequency_hz - kLowestPeakHz;
            // After 499.9 kHz at -20 dBm comes 500.3 kHz at -50 dBm: the first is nearer, 100 Hz
            // against 300 Hz, and stronger, so it is taken.
            highest_ = begins_before && passed_over_->level_dbm >= point.level_dbm ? *passed_over_ : point;
        } else {
            passed_over_ = point;
        }
    }
}

TracePeak PeakFinder::Peak() const {
    // A trace wholly below the limit gives its last point, whatever its level.
    return highest_ ? *highest_ : passed_over_.value();
}

Status SweepForPeak(DeviceCore& core, SweepState& sweep, const SWP_Profile& in, SWP_Profile& out,
                    TracePeak& peak) {
    SWP_TraceInfo info{};
    VEXO_TRY(SWP_Configuration(core, sweep, in, out, info));
    // Without points the finder would have no peak to give, and value() would throw.
    if (info.TotalPoints == 0) return RC_InvalidConfiguration;

    PeakFinder finder;
    const auto search = [&](const Hop& hop, std::uint32_t) {
        finder.Add(hop.frequencies_hz, hop.levels_dbm);
    };
    MeasAuxInfo aux{};
    const Status status = ReadWholeSweep(core, sweep, search, aux);
    if (IsOkOrOverRange(status)) peak = finder.Peak();
    return status;
}

// With the RMS detector only the frequency is written, and level_dbm keeps the caller's value. The
// applied profile decides this, not the requested one.
Status MEAS_PeakSearch(DeviceCore& core, SweepState& sweep, const SWP_Profile& in, SWP_Profile& out,
                       double& frequency_hz, float& level_dbm) {
    TracePeak peak{};
    const Status status = SweepForPeak(core, sweep, in, out, peak);
    if (!IsOkOrOverRange(status)) return status;
    frequency_hz = peak.frequency_hz;
    // The mean power of a point's bins says little about a peak among them.
    if (out.SweepDetector != SweepDetector_Rms) level_dbm = peak.level_dbm;
    return status;
}

}  // namespace vexo
