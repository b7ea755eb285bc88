// What the searches for FFT hops and for fine-step hops both start from.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/device/profile_limits.hpp"
#include "dsp/window.hpp"
#include "receive/swp/plan/search.hpp"

namespace vexo {

// A stage is a step of the instrument's decimation, an index into kDecimationFactors. Each stage halves the
// sample rate and so the width of a hop, and doubles the samples that a frame needs for the same RBW.
struct SearchGoal {
    Range<double> RangeHz() const { return {profile.StartFreq, profile.StopFreq}; }
    double SpanHz() const { return profile.StopFreq - profile.StartFreq; }
    std::uint32_t SubBandCount() const { return SubBands(profile.BandwidthDivider); }

    std::int64_t SampleRateHz(std::size_t stage) const {
        return half_adc_rate_hz / kDecimationFactors.at(stage);
    }

    // How many samples a frame needs for its window to be one resolution bandwidth wide.
    double SamplesForRbw(std::size_t stage) const {
        return static_cast<double>(half_adc_rate_hz) * WindowWidthBins(profile.Window) /
               kDecimationFactors.at(stage) / profile.RBW;
    }

    // The share of the sample rate, on each side of the centre, that the IF filter passes.
    double UsableFraction() const { return usable_points / kMaxInstrumentFftSize; }

    // Each row of IF gain divides that further.
    std::uint32_t IfNarrowing() const { return profile.IFGainRow + 1U; }

    std::uint32_t EntriesPerPoint() const {
        return profile.FrameDetector == FrameDetector_MaxMinPair ? 2 : 1;
    }

    // The profile counts entries. Where two make a point, one cell's worth of points is the least.
    std::uint32_t RequestedPoints() const {
        if (EntriesPerPoint() == 1) return profile.TracePoints;
        return std::max(profile.TracePoints / 2, PointsPerCell(profile.SweepDetector));
    }

    const SWP_Profile& profile;
    std::int64_t half_adc_rate_hz;
    std::int64_t hop_clock_hz;
    double usable_points;  // on each side of the instrument's longest FFT
};

// The stages worth trying.
struct StageWindow {
    std::size_t start;
    std::size_t last;
    bool may_widen;  // the stage before `start` is worth a try if it saves a second hop
};

// Lays steps of a tenth of the bandwidth or so between the requested points, and fits whole points in a hop.
std::optional<HopPlan> SearchFineStepHops(const SearchGoal& goal, const StageWindow& stages);

}  // namespace vexo
