// Reading the analyser's points, for the host or for a calibration. Each function fails with
// RC_InvalidConfiguration before there is a sweep, and a read that fails stores nothing.
#pragma once

#include <cstdint>

#include "transmit/vna/analyser.hpp"

namespace vexo {

// Two arrays of the host's, each with room for the samples of a point.
struct ChannelArrays {
    double* i;
    double* q;
};

// Three arrays of the host's, or three single values.
struct RatioArrays {
    double* frequencies_hz;
    double* magnitudes_db;
    double* phases_degrees;
};

[[nodiscard]] Status VNA_GetIQStream(Bus& bus, const VnaState& analyser, ChannelArrays first,
                                     ChannelArrays second, std::int32_t& index);

[[nodiscard]] Status VNA_GetPartialSweep(Bus& bus, VnaState& analyser, RatioArrays point,
                                         std::int32_t& index);

[[nodiscard]] Status VNA_GetFullSweep(Bus& bus, VnaState& analyser, RatioArrays trace);

[[nodiscard]] Status VNA_Calibration(DeviceCore& core, SigState& source, VnaState& analyser,
                                     std::uint32_t standard);

[[nodiscard]] Status VNA_Calibration_Done(VnaState& analyser);

}  // namespace vexo
