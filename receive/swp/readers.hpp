// The four ways to read a sweep. vexo/swp.h says how large the arrays are and which codes come with data.
#pragma once

#include <cstdint>
#include <functional>

#include "receive/swp/sweep.hpp"

namespace vexo {

struct TraceArrays {
    double* frequencies_hz;
    float* levels_dbm;
};

[[nodiscard]] Status SWP_GetPartialSweep_PM1(DeviceCore& core, SweepState& sweep, SWP_PartialRecord& record);

[[nodiscard]] Status SWP_GetPartialSweep(DeviceCore& core, SweepState& sweep, TraceArrays out,
                                         std::uint32_t& hop_index, std::uint32_t& frame_index,
                                         MeasAuxInfo& aux);

[[nodiscard]] Status SWP_GetPartialUpdatedFullSweep(DeviceCore& core, SweepState& sweep, TraceArrays out,
                                                    std::uint32_t& hop_index, std::uint32_t& frame_index,
                                                    MeasAuxInfo& aux);

[[nodiscard]] Status SWP_GetFullSweep(DeviceCore& core, SweepState& sweep, TraceArrays out, MeasAuxInfo& aux);

// The same without arrays: each hop goes to `take`, with the place of its first point in the trace.
using HopTaker = std::function<void(const Hop&, std::uint32_t)>;
[[nodiscard]] Status ReadWholeSweep(DeviceCore& core, SweepState& sweep, const HopTaker& take,
                                    MeasAuxInfo& aux);

}  // namespace vexo
