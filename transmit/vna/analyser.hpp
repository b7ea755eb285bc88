// The network analyser's state, and how a sweep is started.
#pragma once

#include <complex>
#include <optional>
#include <vector>

#include "transmit/sig/signal_source.hpp"
#include "transmit/vna/correction.hpp"
#include "transmit/vna/tone_meter.hpp"
#include "vexo/vna.h"

namespace vexo {

struct VnaState {
    bool Configured() const { return meter.has_value(); }

    // Of the last configuration.
    VNA_Profile profile{};
    VNA_Info sweep{};
    // The instrument is told its grid in whole hertz, which can end in a few points more than the sweep has.
    std::int64_t instrument_points = 0;
    std::optional<ToneMeter> meter;

    // One for each point, so that reading a sweep allocates nothing: which points it has read, and the raw
    // ratios of a standard's sweep until all have come.
    std::vector<bool> arrived;
    std::vector<std::complex<double>> raw_sweep;

    VnaCorrection correction;
    bool correcting = false;
};

// Leaves what it applied in `analyser`, even if the instrument did not start.
[[nodiscard]] Status VNA_Configuration(DeviceCore& core, SigState& source, VnaState& analyser,
                                       const VNA_Profile& wanted);

}  // namespace vexo
