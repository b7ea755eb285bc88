#include "receive/factory/response_scans.hpp"

#include <algorithm>
#include <cmath>

#include "receive/swp/engine/hop_engine.hpp"

namespace vexo {
namespace {

std::uint32_t HopPoints(const ScanPlan& plan) {
    return plan.record.Load<SweepSettings>().hop_points;
}

// Hands `take` each acquisition's place in the order of arrival, its hop index, and the highest of the
// `searched_points` levels about its middle, which must all be finite. The scan may begin at any hop, but
// then has each once, in turn: a lost, repeated or reversed one would leave a point unwritten or put a level
// at another's frequency. A code of `take` ends the scan.
template <typename Take>
Status ReadScan(DeviceCore& core, const ScanPlan& plan, std::size_t searched_points, ScanSummary& summary,
                Take&& take) {
    const std::uint32_t hop_points = HopPoints(plan);
    const std::size_t first = hop_points / 2 - searched_points / 2;
    HopEngine engine({.hop_count = plan.points, .hop_points = hop_points, .levels_only = true});
    std::uint32_t first_hop = 0;
    for (std::uint32_t point = 0; point < plan.points; ++point) {
        Hop hop;
        VEXO_TRY(engine.SWP_AcquireHop(core, hop));
        if (point == 0) first_hop = hop.index;
        if (hop.index != (first_hop + point) % plan.points) return RC_PacketMismatch;
        if (hop.levels_dbm.size() < first + searched_points) return RC_PacketMismatch;
        VEXO_TRY(summary.Note(hop.status));
        const std::span<const float> searched = hop.levels_dbm.subspan(first, searched_points);
        if (!std::ranges::all_of(searched, [](float level) { return std::isfinite(level); })) {
            return RC_PacketMismatch;
        }
        VEXO_TRY(take(point, hop.index, std::ranges::max(searched)));
    }
    return RC_Ok;
}

}  // namespace

Status CAL_GetIFResponse(DeviceCore& core, const CalScanState& scan, std::span<double> frequencies_hz,
                         std::span<float> levels_db, float& peak_db) {
    if (!scan.Runs(core, ScanKind::kIfResponse)) return RC_InvalidConfiguration;
    ScanSummary summary;
    // Each offset at its own place, whichever the scan began with.
    const auto store = [&](std::uint32_t, std::uint32_t hop_index, float level_db) -> Status {
        frequencies_hz[hop_index] = scan.plan->segments.front().FrequencyHz(hop_index);
        levels_db[hop_index] = level_db;
        return RC_Ok;
    };
    VEXO_TRY(ReadScan(core, *scan.plan, HopPoints(*scan.plan), summary, store));

    const float highest_db = std::ranges::max(levels_db);
    for (float& level_db : levels_db) level_db -= highest_db;
    peak_db = highest_db;
    return summary.Result();
}

Status CAL_GetRFResponse(DeviceCore& core, const CalScanState& scan, std::span<double> frequencies_hz,
                         std::span<float> levels_db) {
    if (!scan.Runs(core, ScanKind::kRfResponse)) return RC_InvalidConfiguration;
    ScanSummary summary;
    // The frequencies are those of the hops.
    const auto store = [&](std::uint32_t, std::uint32_t hop_index, float level_db) -> Status {
        levels_db[hop_index] = level_db;
        return RC_Ok;
    };
    VEXO_TRY(ReadScan(core, *scan.plan, kRfSearchPoints, summary, store));

    auto frequency_hz = frequencies_hz.begin();
    for (const ScanSegment& band : scan.plan->segments) {
        for (std::int64_t point = 0; point < band.points; ++point) *frequency_hz++ = band.FrequencyHz(point);
    }
    return summary.Result();
}

}  // namespace vexo
