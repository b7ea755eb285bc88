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

VNA_Info DescribeSweep(const VNA_Profile& profile);

inline double FrequencyAt(const VNA_Info& sweep, std::size_t index) {
    return static_cast<double>(index) * sweep.StepFreq + sweep.StartFreq;
}

}  // namespace vexo
