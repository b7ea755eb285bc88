// The four ways to read a sweep. vexo/swp.h says how large the arrays are and which codes come with data.
#pragma once

#include <cstdint>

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

}  // namespace vexo
