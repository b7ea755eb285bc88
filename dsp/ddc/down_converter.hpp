#pragma once

#include <cstdint>

#include "dsp/ddc/decim_bank.hpp"
#include "dsp/ddc/mixer.hpp"
#include "dsp/ddc/resampler.hpp"
#include "support/status.hpp"
#include "vexo/dsp.h"

namespace vexo {

// Leaves `DecimateFactor` as it is.
void DSP_DDC_DeInit(DSP_DDC_Config& config);

// Mixes a stream, decimates it by a power of two, and resamples it by what is left of the factor. A new one
// does none of these and holds no memory. A block no longer than an earlier one allocates nothing.
class DownConverter {
public:
    // After RC_DecimationFactorInvalid, these two have applied the nearest factor that they can.
    Status DSP_DDC_Configuration(const DSP_DDC_Config& in, DSP_DDC_Config& out);
    // Restarts the filters, and leaves the mixer alone.
    Status DSP_DDC_SetDecimation(float factor, std::uint64_t points, float& factor_out,
                                 std::uint64_t& points_out);

    // Restarts the mixer at a new offset, and leaves the filters alone. It costs next to nothing.
    void Tune(double offset_hz, double sample_rate_hz) { mixer_.Tune(offset_hz, sample_rate_hz); }

    void DSP_DDC_Reset();

    // Each stage reads `SamplesPerPacket` samples and describes its result in a copy of `in`. The samples
    // last until that stage next runs or is configured. A stage with nothing to do only copies the record.
    Status DSP_DDC_Mix(const IQStream& in, IQStream& out);
    Status DSP_DDC_Decimate(const IQStream& in, IQStream& out);
    Status DSP_DDC_Resample(const IQStream& in, IQStream& out);

    // All three stages in turn.
    Status DSP_DDC_Execute(const IQStream& in, IQStream& out);

private:
    Mixer mixer_;
    DecimBank bank_;
    Resampler resampler_;
};

}  // namespace vexo
