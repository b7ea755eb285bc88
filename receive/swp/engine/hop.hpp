// What the hop engine is told to expect, and what it delivers. The engine's words:
//
//   stage        one step that every hop goes through in turn: read, measure, correct, hold (HopEngine),
//                and within measure the host's own for samples (HostSpectrum). Not the planner's
//                decimation stages.
//   acquisition  what the instrument measures at one tuning: one or more frames, each one FFT's worth of
//                samples or the instrument's own spectrum. Under a BandwidthDivider it spans one hop per
//                sub-band, and the acquisitions overlap (Stitcher).
//   hop bins     the FFT bins that an acquisition keeps (HostSetup::hop_bins, a packet's `bins`). The
//                planner makes them a whole number of granules, so that they split evenly into sub-bands:
//                a hop has hop bins / SubBands() of them (HopGeometry::bins).
//   cell         neighbouring bins of a hop that a sweep detector makes one or two trace points of; a
//                packet's `bins_per_point` wide, except at the end of each half (CellLayout).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/bus/rx_hardware_config.hpp"
#include "dsp/samples.hpp"
#include "support/numeric.hpp"
#include "support/status.hpp"
#include "support/wire.hpp"
#include "vexo/swp.h"

namespace vexo {

// A spectrum of the instrument's has a value and a position for each point.
inline constexpr std::uint32_t kSpectrumPointBytes = sizeof(float) + sizeof(std::uint32_t);

// How many overlapping acquisitions measure each hop under a BandwidthDivider. Each is as many hops wide.
constexpr std::uint32_t SubBands(std::uint32_t divider) {
    if (divider == BandwidthDivider_Quarters) return 4;
    return divider == BandwidthDivider_Halves ? 2 : 1;
}

// Where a hop starts, in hop spans from the tuning that its packets name: that of the first acquisition to
// cover it, which under a divider has the hop at its upper end.
constexpr double StartInSpans(std::uint32_t divider) {
    if (divider == BandwidthDivider_Quarters) return 1;
    return divider == BandwidthDivider_Halves ? 0 : -0.5;
}

// How many trace points a SweepDetector makes of each cell of neighbouring bins.
constexpr std::uint32_t PointsPerCell(std::uint32_t detector) {
    return detector == SweepDetector_PeakSamplePair || detector == SweepDetector_MinMaxPair ? 2 : 1;
}

// In place of an FFT, the host mixes each of a hop's frequencies down and takes it through a Gaussian filter.
struct FineStep {
    static constexpr std::int32_t kFilterTaps = 61;
    static constexpr std::uint32_t kRunIn = 100 + kFilterTaps;  // filter outputs up to the first usable one

    std::uint64_t SamplesNeeded() const {
        const double outputs = static_cast<double>(combining.average_count) * combining.frame_count;
        return Truncate<std::uint64_t>((outputs + kRunIn) * decimation);
    }

    double step_hz = 0;
    double sample_rate_hz = 0;
    float decimation = 1;        // between mixer and filter; a power of two
    float cut_off = 0;           // as a fraction of the decimated rate
    FrameCombining combining{};  // each filter output counts as a frame
};

// For hops that arrive as samples.
struct HostSetup {
    // A packet names its own format, which need not be the one that was asked for.
    std::size_t FrameBytes(std::uint32_t format) const {
        return frame_samples * (format == IQDataFormat_Float ? 2 * sizeof(float) : BytesPerIqPair(format));
    }

    std::uint32_t frame_samples = 0;
    IQDataFormat sample_format = IQDataFormat_Int16;
    std::uint32_t fft_size = 0;
    std::uint32_t window = WindowType_FlatTop;
    std::uint32_t hop_bins = 0;  // kept of one acquisition, all sub-bands together
    std::uint32_t bandwidth_divider = BandwidthDivider_Off;
    std::uint32_t sweep_detector = SweepDetector_Bypass;
    double rbw_hz = 0;
    std::optional<FineStep> fine_step;
};

// Where a truthful instrument's packets put each hop: from the first tuning that it was sent, one hop step
// apart. The tunings are in whole hertz, so this is not quite where the plan has the hops, and the difference
// grows with each hop where the plan's span has a fraction that the step sent leaves out.
struct TunedGrid {
    double StartHz(std::uint32_t hop) const { return start_hz + hop * span_hz; }

    double start_hz = 0;  // of the first hop
    double span_hz = 0;
};

// The first three fields are enough for a scan of the instrument's own spectra that bypasses calibration.
struct HopSetup {
    double StepHz() const { return hop_span_hz / hop_points; }

    std::uint32_t hop_count = 0;
    std::uint32_t hop_points = 0;
    bool levels_only = false;  // no frequencies and no peak, and a hop may have fewer points
    double start_hz = 0;       // of the first hop
    double hop_span_hz = 0;
    TunedGrid tuned;
    std::uint32_t trace_mode = TraceMode_Normal;
    bool keep_descriptors = false;
    std::optional<HostSetup> host;
};

// The arrays belong to whoever delivered the hop, and last until its next read.
struct Hop {
    // Within one sweep.
    bool IsLaterThan(const Hop& other) const {
        return index != other.index ? index > other.index : frame_index > other.frame_index;
    }

    std::uint32_t index = 0;
    std::uint32_t frame_index = 0;
    std::span<const double> frequencies_hz;
    std::span<const float> levels_dbm;
    Bytes raw_samples;  // only with TraceMode_RawSamples
    float raw_scale = 1;
    MeasAuxInfo aux{};
    Status status = RC_Ok;  // what the instrument says of the data: a fault, over-range or nothing
};

}  // namespace vexo
