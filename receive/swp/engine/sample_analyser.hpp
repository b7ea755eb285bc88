// The two ways in which the host turns one frame of samples into linear magnitudes.
#pragma once

#include <memory>
#include <span>

#include "receive/swp/engine/hop.hpp"

namespace vexo {

struct SampleFrame {
    Bytes samples;  // the setup's `frame_samples`
    std::uint32_t format;
    double centre_hz;
    double span_hz;  // of the bins that are kept
};

class SampleAnalyser {
public:
    // An FFT, or the filter of a fine step.
    static std::unique_ptr<SampleAnalyser> For(const HostSetup& setup);

    virtual ~SampleAnalyser() = default;

    // Gives the setup's `hop_bins` magnitudes. They last until the next call, and may be overwritten.
    virtual std::span<float> Analyse(const SampleFrame& frame) = 0;

    // Of those magnitudes.
    virtual std::span<const double> FrequenciesHz() const = 0;

    // From 20 log10 of a magnitude to its level in dBm, before calibration.
    virtual float LevelOffsetDb() const = 0;
};

}  // namespace vexo
