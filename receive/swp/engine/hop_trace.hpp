// One hop's points on their way through the engine.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/bus/model_traits.hpp"
#include "core/bus/packet.hpp"
#include "receive/swp/engine/hop_table.hpp"

namespace vexo {

struct Peak {
    std::uint32_t index = 0;
    float level_db = -1000;
};

// The last of equal maxima.
Peak FindPeak(std::span<const float> levels_db);

struct HopTrace {
    explicit HopTrace(std::size_t entries) : frequencies_hz(entries), levels_db(entries) {}

    std::vector<double> frequencies_hz;
    std::vector<float> levels_db;
    Peak peak;
    float pending_offset_db = 0;  // still to be added to every level, which the correction does in passing

    // The points lie on the geometry's even grid, which is not written into `frequencies_hz` but kept for
    // each hop by an EvenGrids.
    bool on_even_grid = false;

    // Every level and the peak are finite. Each stage that writes them says so as it goes, rather than
    // looking at them again. A value that is no magnitude would make them NaN or infinite, and so could a
    // correction worked out far beyond its calibration's grid. A magnitude of 0, as quiet samples give, is
    // held at a floor beforehand.
    bool finite = false;
};

// Where a packet's hop lies. With a divider, "centre" is the tuning of the first acquisition that covers it.
struct HopGeometry {
    // `planned_span_hz` stands in for the hop width that some firmware does not report.
    HopGeometry(const PacketInfo& packet, const FirmwareTraits& firmware, double planned_span_hz);

    double BinHz(std::size_t bin) const { return start_hz + static_cast<double>(bin) * span_hz / bins; }

    // Evenly spaced points from the start of the hop, each as often as it has entries.
    void FillGrid(std::span<double> frequencies_hz) const;

    // The packet's state with the hop's own tuning, `centre_hz` in whole hertz, in place of the first hop's,
    // which every packet of a sweep names.
    DeviceState StateOfHop(const DeviceState& packet_state) const;

    double span_hz;
    double centre_hz;
    double start_hz;
    double step_hz;
    std::uint32_t bins;               // FFT bins in the hop
    std::uint32_t entries_per_point;  // 2 where each has a maximum and a minimum
};

// Each hop's even grid, worked out again only when a packet places the hop elsewhere: an instrument places
// each hop the same way in every sweep.
class EvenGrids {
public:
    explicit EvenGrids(std::size_t entries) : grids_hz_(entries), placed_(1) {}

    // Lasts until the next call.
    std::span<const double> Of(std::uint32_t hop, const HopGeometry& geometry);

private:
    struct Placement {
        bool operator==(const Placement&) const = default;

        double start_hz;
        double step_hz;
        std::uint32_t entries_per_point;
    };

    HopTable<double> grids_hz_;
    HopTable<Placement> placed_;  // with 0 entries a point until a grid is filled
};

}  // namespace vexo
