#include "receive/swp/engine/hop_trace.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "receive/swp/engine/hop.hpp"

namespace vexo {
namespace {

double StartInSpans(std::uint32_t divider) {
    if (divider == BandwidthDivider_Quarters) return 1;
    return divider == BandwidthDivider_Halves ? 0 : -0.5;
}

}  // namespace

Peak FindPeak(std::span<const float> levels_db) {
    Peak peak;
    for (std::uint32_t index = 0; index < levels_db.size(); ++index) {
        if (levels_db[index] >= peak.level_db) peak = {index, levels_db[index]};
    }
    return peak;
}

bool HopTrace::IsMeasurement() const {
    // A comparison with NaN is false. Without an early exit the loop vectorises, and costs next to nothing.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    int finite = std::fabs(peak.level_db) < kInfinity && std::isfinite(pending_offset_db) ? 1 : 0;
    for (const float level_db : levels_db) finite &= std::fabs(level_db) < kInfinity ? 1 : 0;
    return finite != 0;
}

HopGeometry::HopGeometry(const PacketInfo& packet, const FirmwareTraits& firmware, double planned_span_hz) {
    const HopBlock& block = packet.hop;
    const bool pairs = block.data_type == static_cast<std::uint16_t>(FrameDetectorCode::kMaxMinPair);
    const auto base_hz = static_cast<double>(static_cast<std::int64_t>(packet.state.Frequency));

    span_hz = firmware.takes_hop_count ? planned_span_hz : static_cast<double>(block.hop_width_hz);
    centre_hz = base_hz + block.hop_index * span_hz;
    start_hz = centre_hz + StartInSpans(block.bandwidth_divider) * span_hz;
    bins = block.bins / SubBands(block.bandwidth_divider);
    entries_per_point = pairs ? 2 : 1;
    step_hz = span_hz / std::max(block.value_count / entries_per_point, 1U);
}

void HopGeometry::FillGrid(std::span<double> frequencies_hz) const {
    // Local copies and a signed 32-bit count let the loop vectorise.
    const double start = start_hz;
    const double step = step_hz;
    const unsigned shift = entries_per_point - 1;
    const auto entries = static_cast<std::int32_t>(frequencies_hz.size());
    for (std::int32_t entry = 0; entry < entries; ++entry) {
        frequencies_hz[entry] = start + (entry >> shift) * step;
    }
}

}  // namespace vexo
