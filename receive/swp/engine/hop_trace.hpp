// One hop's points on their way through the engine.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/bus/model_traits.hpp"
#include "core/bus/packet.hpp"

namespace vexo {

struct Peak {
    std::uint32_t index = 0;
    float level_db = -1000;
};

// The last of equal maxima.
Peak FindPeak(std::span<const float> levels_db);

struct HopTrace {
    explicit HopTrace(std::size_t entries) : frequencies_hz(entries), levels_db(entries) {}

    // Every level, the peak and the offset are finite. A normaliser of 0 or a value that is no magnitude
    // would make them NaN or infinite, and so could a correction worked out far beyond its calibration's
    // grid. A magnitude of 0, as quiet samples give, is held at a floor beforehand.
    bool IsMeasurement() const;

    std::vector<double> frequencies_hz;
    std::vector<float> levels_db;
    Peak peak;
    float pending_offset_db = 0;  // still to be added to every level, which the correction does in passing
};

// Where a packet's hop lies. With a divider, "centre" is the tuning of the first acquisition that covers it.
struct HopGeometry {
    // `planned_span_hz` stands in for the hop width that some firmware does not report.
    HopGeometry(const PacketInfo& packet, const FirmwareTraits& firmware, double planned_span_hz);

    double BinHz(std::size_t bin) const { return start_hz + static_cast<double>(bin) * span_hz / bins; }

    // Evenly spaced points from the start of the hop, each as often as it has entries.
    void FillGrid(std::span<double> frequencies_hz) const;

    double span_hz;
    double centre_hz;
    double start_hz;
    double step_hz;
    std::uint32_t bins;               // FFT bins in the hop
    std::uint32_t entries_per_point;  // 2 where each has a maximum and a minimum
};

}  // namespace vexo
