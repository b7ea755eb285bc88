// The network analyser's profile: its defaults, its limits, and the sweep that it gives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vexo/vna.h"

namespace vexo {

VNA_Profile DefaultVnaProfile(double ref_clock_hz);

// The clamp holds every floating field, an infinity too, so only NaN has no value.
bool HasNaN(const VNA_Profile& profile);

// The limits are the same on every model.
VNA_Profile VNA_ClampProfile(VNA_Profile profile);

// The samples of both channels together at one point.
std::int32_t SamplesOfBothChannels(const VNA_Profile& profile);

// The grid as the instrument is told it, in whole hertz. Where the profile has fractions of a hertz, its
// points lie below the sweep's, a little further at each step, and it can end in a few that the sweep lacks.
struct WholeHertzGrid {
    std::int64_t start_hz;
    std::int64_t stop_hz;
    std::int64_t step_hz;

    std::int64_t Points() const { return (stop_hz - start_hz) / step_hz + 1; }
};

// `profile` has been clamped, so that its step is a whole hertz at least.
WholeHertzGrid InstrumentGrid(const VNA_Profile& profile);

// Its points are those that the instrument measures too.
VNA_Info DescribeSweep(const VNA_Profile& profile);

inline double FrequencyAt(const VNA_Info& sweep, std::size_t index) {
    return static_cast<double>(index) * sweep.StepFreq + sweep.StartFreq;
}

}  // namespace vexo
