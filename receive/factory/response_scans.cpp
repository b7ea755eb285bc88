#include "receive/factory/response_scans.hpp"

#include <algorithm>

#include "receive/swp/engine/hop_engine.hpp"

namespace vexo {
namespace {

// Hands each acquisition of one scan to `take`, with its place in the order of arrival.
template <typename Take>
Status ReadScan(DeviceCore& core, const ScanPlan& plan, ScanSummary& summary, Take&& take) {
    HopEngine engine({.hop_count = plan.points, .hop_points = plan.record.Load<SweepSettings>().hop_points});
    for (std::uint32_t point = 0; point < plan.points; ++point) {
        Hop hop;
        VEXO_TRY(engine.SWP_AcquireHop(core, hop));
        VEXO_TRY(summary.Note(hop.status));
        take(point, hop);
    }
    return RC_Ok;
}

}  // namespace

Status CAL_GetIFResponse(DeviceCore& core, const CalScanState& scan, std::span<double> frequencies_hz,
                         std::span<float> levels_db, float& peak_db) {
    if (!scan.Runs(core, ScanKind::kIfResponse)) return RC_InvalidConfiguration;
    ScanSummary summary;
    VEXO_TRY(ReadScan(core, *scan.plan, summary, [&](std::uint32_t point, const Hop& hop) {
        frequencies_hz[hop.index] = scan.plan->segments.front().FrequencyHz(point);
        levels_db[hop.index] = std::ranges::max(hop.levels_dbm);
    }));

    const float highest_db = std::ranges::max(levels_db);
    for (float& level_db : levels_db) level_db -= highest_db;
    peak_db = highest_db;
    return summary.Result();
}

Status CAL_GetRFResponse(DeviceCore& core, const CalScanState& scan, std::span<double> frequencies_hz,
                         std::span<float> levels_db) {
    if (!scan.Runs(core, ScanKind::kRfResponse)) return RC_InvalidConfiguration;
    ScanSummary summary;
    VEXO_TRY(ReadScan(core, *scan.plan, summary, [&](std::uint32_t point, const Hop& hop) {
        const std::size_t first = hop.levels_dbm.size() / 2 - kRfSearchPoints / 2;
        levels_db[point] = std::ranges::max(hop.levels_dbm.subspan(first, kRfSearchPoints));
    }));

    auto frequency_hz = frequencies_hz.begin();
    for (const ScanSegment& band : scan.plan->segments) {
        for (std::int64_t point = 0; point < band.points; ++point) *frequency_hz++ = band.FrequencyHz(point);
    }
    return summary.Result();
}

}  // namespace vexo
