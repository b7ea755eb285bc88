/*
 * Turns a packet's hop block into a place on the frequency axis, and from that makes the hop's
 * even grid. EvenGrids takes a finished HopGeometry and has it write the axis into the row kept
 * for that hop. The peak search needs levels alone.
 */
#include "receive/swp/engine/hop_trace.hpp"

#include <algorithm>

#include "dsp/simd.hpp"
#include "receive/swp/engine/hop.hpp"

namespace vexo {
namespace {

// A signed 32-bit count lets the loop vectorise.
VEXO_CLONED_FOR("avx2")
void FillEvenly(double* frequencies_hz, std::int32_t entries, double start_hz, double step_hz,
                unsigned shift) {
    // With a shift of 1, entries 0 and 1 both get the start, and 2 and 3 the next step.
    for (std::int32_t entry = 0; entry < entries; ++entry) {
        frequencies_hz[entry] = start_hz + (entry >> shift) * step_hz;
    }
}

}  // namespace

Peak FindPeak(std::span<const float> levels_db) {
    Peak peak;
    for (std::uint32_t index = 0; index < levels_db.size(); ++index) {
        // A NaN fails this comparison and is passed over; with no levels the peak stays at index 0
        // and -1000.
        if (levels_db[index] >= peak.level_db) peak = {index, levels_db[index]};
    }
    return peak;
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
    // Values count entries, not points: 1000 values in pairs make 500 steps. The floor of 1
    // prevents a division by zero.
    step_hz = span_hz / std::max(block.value_count / entries_per_point, 1U);
}

void HopGeometry::FillGrid(std::span<double> frequencies_hz) const {
    FillEvenly(frequencies_hz.data(), static_cast<std::int32_t>(frequencies_hz.size()), start_hz, step_hz,
               entries_per_point - 1);
}

DeviceState HopGeometry::StateOfHop(const DeviceState& packet_state) const {
    DeviceState state = packet_state;
    state.Frequency = Truncate<std::int64_t>(centre_hz);
    return state;
}

std::span<const double> EvenGrids::Of(std::uint32_t hop, const HopGeometry& geometry) {
    const std::span grid_hz = grids_hz_.Row(hop);
    Placement& placed = placed_.Row(hop).front();
    const Placement now{geometry.start_hz, geometry.step_hz, geometry.entries_per_point};
    // A blank placement has 0 entries per point, which no geometry has, so a hop's first call
    // fills its grid.
    if (!(placed == now)) {
        geometry.FillGrid(grid_hz);
        placed = now;
    }
    return grid_hz;
}

}  // namespace vexo
