#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/fft.hpp"
#include "vexo/dsp.h"

namespace vexo {

inline constexpr DSP_FFT_Config kDefaultFftConfig{.FFTSize = 2048,
                                                  .SamplePts = 2048,
                                                  .WindowType = WindowType_FlatTop,
                                                  .TraceDetector = TraceDetector_Max,
                                                  .DetectionRatio = 1,
                                                  .Intercept = 1.0F};

// Turns blocks of IQ samples into spectra, without allocating.
class SpectrumConverter {
public:
    // Holds each field of `requested` to its range.
    explicit SpectrumConverter(const DSP_FFT_Config& requested,
                               const FftBackend& backend = FftBackend::Best());

    const DSP_FFT_Config& Config() const { return config_; }

    // The IQ pairs that a conversion reads, whatever count its stream states.
    std::size_t SamplesRead() const { return window_.size(); }

    std::uint32_t KeptBins() const;
    std::uint32_t TracePoints() const;

    // The resolution bandwidth as a fraction of the sample rate.
    double RbwRatio() const;

    // A magnitude's level in dBm is 20 log10(magnitude) less this.
    float LevelCorrectionDb() const { return level_correction_db_; }

    // Writes TracePoints() levels, and as many frequencies that span the kept band from end to end. False if
    // a level is not finite, as float samples that are no number make it.
    bool DSP_FFT_IQSToSpectrum(const IQStream& stream, std::span<double> frequencies,
                               std::span<float> levels);

    // Writes KeptBins() linear magnitudes, with no detector, and TracePoints() frequencies on bin centres.
    void DSP_FFT_IQSToMagnitude(const IQStream& stream, std::span<double> frequencies,
                                std::span<float> magnitudes);

private:
    // Writes the power of each kept bin of the samples times `scale`, lowest frequency first.
    void MeasurePower(const IQStream& stream, double scale, std::span<float> power);

    DSP_FFT_Config config_;
    Fft fft_;
    std::vector<double> window_;
    std::vector<float> power_;
    float level_correction_db_;
};

}  // namespace vexo
