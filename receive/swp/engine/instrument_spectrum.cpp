#include "receive/swp/engine/instrument_spectrum.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/decibels.hpp"
#include "dsp/simd.hpp"
#include "receive/common/fft_order.hpp"
#include "receive/swp/engine/cells.hpp"
#include "receive/swp/engine/hop.hpp"
#include "receive/swp/engine/magnitudes.hpp"

namespace vexo {
namespace {

using enum BinDetectorCode;

constexpr std::size_t kWordBytes = 4;
constexpr std::uint16_t kReportsPositions = 1;

float ValueAt(const std::uint8_t* bytes, std::size_t entry) {
    float value = 0;
    std::memcpy(&value, bytes + entry * kWordBytes, kWordBytes);
    return value;
}

// Reads, converts and checks each value in one pass. False if any is not an ordinary magnitude, and then no
// level means anything.
VEXO_CLONED_FOR("avx2")
bool DecodeLevelsRefusingUnusual(const std::uint8_t* bytes, std::size_t count, float* levels_db) {
    int unusual = 0;
    for (std::size_t entry = 0; entry < count; ++entry) {
        const float value = ValueAt(bytes, entry);
        unusual |= OrdinaryDecibels::IsUnusual(value);
        levels_db[entry] = OrdinaryDecibels::Of(value);
    }
    return unusual == 0;
}

// Takes quiet values too, at the floor. False if any value is no magnitude: negative, infinite or NaN.
bool DecodeLevelsRefusingNonMagnitudes(const std::uint8_t* bytes, std::size_t count, float* levels_db) {
    if (DecodeLevelsRefusingUnusual(bytes, count, levels_db)) return true;
    // Only quiet values, and those that are not magnitudes, come this way.
    for (std::size_t entry = 0; entry < count; ++entry) {
        levels_db[entry] = FlooredMagnitude(ValueAt(bytes, entry));
    }
    return AmplitudesToDecibelsRefusingUnusual({levels_db, count}, 0);
}

// The payload by rising frequency. Unless it has joined sub-bands, the instrument sends the upper half first.
class Payload {
public:
    explicit Payload(const Packet& packet)
        : reader_(packet.body),
          count_(packet.info.hop.value_count),
          half_(SubBands(packet.info.hop.bandwidth_divider) > 1 ? 0 : count_ / 2),
          words_(packet.body.size() / kWordBytes) {}

    bool HasValues() const { return words_ >= count_; }
    bool HasPositions() const { return words_ >= 2 * count_; }
    bool InFftOrder() const { return half_ != 0; }

    // From an entry as it was sent to its place in the trace, or back.
    std::size_t Swapped(std::size_t entry) const { return SwappedPosition(entry, half_); }

    // As levels, if all are magnitudes.
    bool DecodeValues(std::span<float> levels_db) const {
        return Decode(half_, levels_db.first(half_)) && Decode(0, levels_db.subspan(half_));
    }

    std::uint32_t Position(std::size_t entry) const {
        return reader_.Get<std::uint32_t>((count_ + Swapped(entry)) * kWordBytes);
    }

private:
    bool Decode(std::size_t first, std::span<float> levels_db) const {
        const Bytes bytes = reader_.Slice(first * kWordBytes, levels_db.size_bytes());
        return DecodeLevelsRefusingNonMagnitudes(bytes.data(), levels_db.size(), levels_db.data());
    }

    WireReader reader_;
    std::size_t count_;
    std::size_t half_;
    std::size_t words_;
};

bool HasPairDetector(const HopBlock& block) {
    return block.bin_detector == static_cast<std::uint16_t>(kPeakSamplePair) ||
           block.bin_detector == static_cast<std::uint16_t>(kMinMaxPair);
}

// How many points each cell reports a position for; 0 if the points are on the even grid.
std::uint32_t PlacedPointsPerCell(const HopBlock& block, const HopGeometry& geometry) {
    if (block.index_mode != kReportsPositions) return 0;
    if (geometry.entries_per_point == 2 || HasPairDetector(block)) return 2;
    const auto is = [&](BinDetectorCode code) {
        return block.bin_detector == static_cast<std::uint16_t>(code);
    };
    return is(kMinimum) || is(kSample) || is(kMaximum) ? 1 : 0;
}

Status PlaceAtPositions(const Payload& payload, const HopGeometry& geometry, std::uint32_t cell_width,
                        std::uint32_t points_per_cell, std::span<double> frequencies_hz) {
    const std::size_t per_point = geometry.entries_per_point;
    const std::size_t per_cell = points_per_cell * per_point;
    const auto cells = static_cast<std::uint32_t>(frequencies_hz.size() / per_cell);
    const auto layout = CellLayout::Of(geometry.bins, cells, cell_width, 1);
    if (!layout || cells * per_cell != frequencies_hz.size() || !payload.HasPositions()) {
        return RC_PacketMismatch;
    }

    // The cells end inside the hop, so a position that its cell holds names one of the hop's bins.
    bool inside = true;
    layout->ForEach([&](std::size_t number, Cell cell) {
        for (std::size_t entry = number * per_cell; entry < (number + 1) * per_cell; entry += per_point) {
            const std::uint32_t position = payload.Position(entry);
            inside = inside && cell.Holds(position);
            const double frequency_hz = geometry.BinHz(std::size_t{cell.first} + position);
            std::ranges::fill(frequencies_hz.subspan(entry, per_point), frequency_hz);
        }
    });
    return inside ? RC_Ok : RC_PacketMismatch;
}

// Where the whole hop is one cell, its two points come in the order of their bins' positions, which are in
// FFT order as well: from the middle up, then the lower half. Only the positions tell which point is lower.
// The levels were copied in with the halves swapped, so here the point sent second is first. Without
// positions, or with equal ones, the points stay as they were sent.
Status OrderSingleCell(const Payload& payload, const HopGeometry& geometry, bool placed, HopTrace& trace) {
    const std::size_t per_point = geometry.entries_per_point;
    if (trace.levels_db.size() != 2 * per_point) return RC_PacketMismatch;
    if (placed && !payload.HasPositions()) return RC_PacketMismatch;

    // By rising frequency. The swap would bring a position from past the cell's end back into it.
    const Cell hop{0, geometry.bins};
    bool inside = true;
    const auto bin_of = [&](std::size_t entry) {
        const std::uint32_t position = payload.HasPositions() ? payload.Position(entry) : 0;
        inside = inside && hop.Holds(position);
        return SwappedPosition(position, geometry.bins / 2);
    };
    const std::uint32_t sent_first = bin_of(per_point);
    const std::uint32_t sent_second = bin_of(0);
    const std::span levels_db(trace.levels_db);
    // Back into the order in which they were sent, unless that was falling.
    if (sent_first <= sent_second) {
        std::ranges::swap_ranges(levels_db.first(per_point), levels_db.last(per_point));
    }

    geometry.FillGrid(trace.frequencies_hz);
    if (!placed) return RC_Ok;
    const std::span frequencies_hz(trace.frequencies_hz);
    std::ranges::fill(frequencies_hz.first(per_point), geometry.BinHz(std::min(sent_first, sent_second)));
    std::ranges::fill(frequencies_hz.last(per_point), geometry.BinHz(std::max(sent_first, sent_second)));
    return inside ? RC_Ok : RC_PacketMismatch;
}

}  // namespace

Status DecodeInstrumentLevels(const Packet& packet, std::uint32_t most, HopTrace& trace) {
    const HopBlock& block = packet.info.hop;
    const Payload payload(packet);
    if (block.value_count == 0 || block.value_count > most || !payload.HasValues()) return RC_PacketMismatch;

    trace.levels_db.resize(block.value_count);
    trace.finite = payload.DecodeValues(trace.levels_db);
    trace.on_even_grid = false;
    // Whether it is finite matters only where the correction adds it.
    trace.pending_offset_db = -AmplitudeToDecibels(static_cast<float>(block.normaliser));
    return RC_Ok;
}

Status DecodeInstrumentSpectrum(const Packet& packet, const HopGeometry& geometry, HopTrace& trace) {
    const HopBlock& block = packet.info.hop;
    const Payload payload(packet);
    const std::size_t peak_index = payload.Swapped(block.peak_index);
    if (block.value_count != trace.levels_db.size() || peak_index >= block.value_count) {
        return RC_PacketMismatch;
    }

    VEXO_TRY(DecodeInstrumentLevels(packet, block.value_count, trace));
    trace.peak = {static_cast<std::uint32_t>(peak_index), AmplitudeToDecibels(FlooredMagnitude(block.peak))};
    trace.finite = trace.finite && std::isfinite(trace.peak.level_db);

    const std::uint32_t placed = PlacedPointsPerCell(block, geometry);
    if (payload.InFftOrder() && HasPairDetector(block) && block.bins_per_point == geometry.bins) {
        return OrderSingleCell(payload, geometry, placed != 0, trace);
    }
    if (placed != 0) {
        return PlaceAtPositions(payload, geometry, block.bins_per_point, placed, trace.frequencies_hz);
    }
    trace.on_even_grid = true;
    return RC_Ok;
}

}  // namespace vexo
