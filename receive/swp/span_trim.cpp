#include "receive/swp/span_trim.hpp"

#include <algorithm>

namespace vexo {
namespace {

// How often the hops may stand still or start again before a slice is given up.
constexpr int kMaxSetbacks = 16;

}  // namespace

SpanTrimmer::SpanTrimmer(const HopSetup& setup, TrimWindow window)
    : window_(window),
      hop_points_(setup.hop_points),
      last_hop_(setup.hop_count - 1),
      tail_(setup.hop_points - window.first_point),
      slice_(setup.hop_points) {}

Status SpanTrimmer::ReadSlice(DeviceCore& core, HopEngine& engine, Hop& slice) {
    // An over-range in a hop that ends no slice has to be reported with the slice that it begins. So does a
    // fault, which the call that read the hop could only report without data.
    Status unreported = IsOkOrOverRange(latest_.status) ? RC_Ok : latest_.status;
    int setbacks = 0;
    while (!final_slice_due_) {
        if (setbacks == kMaxSetbacks) return RC_PacketMismatch;
        if (engine.Interrupted(core.bus)) tail_usable_ = false;
        const std::uint32_t before = latest_.index;
        Hop hop;
        if (const Status status = engine.SWP_AcquireHop(core, hop); status != RC_Ok) {
            // A wait for a trigger may time out without any loss.
            if (status != RC_PacketTimeout) tail_usable_ = false;
            return status;
        }

        if (!hop.IsLaterThan(latest_)) ++setbacks;
        const bool ends_slice = tail_usable_ && hop.index == before + 1 && HasSlice(before);
        if (ends_slice) Cut(hop);
        KeepTail(hop);
        if (!IsOkOrOverRange(hop.status)) return hop.status;

        final_slice_due_ = hop.index == last_hop_ && HasSlice(last_hop_);
        if (ends_slice) {
            slice = Deliver(before);
            if (unreported != RC_Ok) slice.status = unreported;
            return RC_Ok;
        }
        unreported = hop.status;
    }

    final_slice_due_ = false;
    Cut({});
    slice = Deliver(last_hop_);
    return RC_Ok;
}

void SpanTrimmer::Cut(const Hop& next) {
    const auto join = [&](const auto& tail, auto next_values, auto& out) {
        const auto head = next_values.first(std::min<std::size_t>(next_values.size(), window_.first_point));
        std::ranges::copy(head, std::ranges::copy(tail, out.begin()).out);
    };
    join(tail_.frequencies_hz, next.frequencies_hz, slice_.frequencies_hz);
    join(tail_.levels_db, next.levels_dbm, slice_.levels_db);
}

void SpanTrimmer::KeepTail(const Hop& hop) {
    std::ranges::copy(hop.frequencies_hz.subspan(window_.first_point), tail_.frequencies_hz.begin());
    std::ranges::copy(hop.levels_dbm.subspan(window_.first_point), tail_.levels_db.begin());
    latest_ = hop;
    tail_usable_ = true;
}

Hop SpanTrimmer::Deliver(std::uint32_t index) const {
    const std::uint32_t points = std::min(hop_points_, window_.points - index * hop_points_);
    Hop slice = latest_;
    slice.index = index;
    slice.frame_index = 0;
    slice.frequencies_hz = std::span(slice_.frequencies_hz).first(points);
    slice.levels_dbm = std::span(slice_.levels_db).first(points);

    const Peak peak = FindPeak(slice.levels_dbm);
    slice.aux.PeakIndex = peak.index;
    slice.aux.PeakLevel = peak.level_db;
    return slice;
}

}  // namespace vexo
