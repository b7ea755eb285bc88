/*
 * Measures the level at each frequency of a hop from one frame of samples. One analyser runs a
 * windowed FFT and hands out the middle of its bins. The other shifts each wanted frequency to 0
 * Hz in turn, low-pass filters it and combines the filter's outputs into a magnitude. Both
 * describe the raw frame as an IQStream with the same sample scale, and both reuse buffers they
 * own, so a result lasts until the next call.
 */
#include "receive/swp/engine/sample_analyser.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/ddc/down_converter.hpp"
#include "dsp/low_pass.hpp"
#include "dsp/samples.hpp"
#include "dsp/spectrum.hpp"
#include "receive/swp/engine/frame_combiner.hpp"

namespace vexo {
namespace {

// Brings samples to the scale of the instrument's own spectra, which the RF calibration was measured on.
float NominalSampleScale(std::uint32_t format) {
    // Dividing by the root of kMilliwattsPerSquareVolt here is undone in
    // FineStepAnalyser::LevelOffsetDb, which adds 10 log10 of the same constant; change the two
    // together.
    constexpr double kWindowLossBels = 0.666395;
    const double to_24_bits = format == IQDataFormat_Int16 ? 256 : 1.0 / 256;
    return static_cast<float>(to_24_bits / std::pow(10.0, kWindowLossBels) /
                              std::sqrt(kMilliwattsPerSquareVolt));
}

// The stream points at the frame's bytes without copying them, so they must outlive its use.
IQStream Describe(const SampleFrame& frame, std::uint32_t samples, double sample_rate_hz) {
    IQStream stream{};
    stream.IQSampleData = const_cast<std::uint8_t*>(frame.samples.data());  // only read
    stream.SampleScale = NominalSampleScale(frame.format);
    stream.Profile.CenterFreq = frame.centre_hz;
    stream.Profile.DataFormat = frame.format;
    stream.StreamInfo.SampleRate = sample_rate_hz;
    stream.StreamInfo.SamplesPerPacket = samples;
    return stream;
}

class FftAnalyser final : public SampleAnalyser {
public:
    // The converter may keep more bins than the hop has, so the buffers are sized by KeptBins()
    // and not by `hop_bins`.
    explicit FftAnalyser(const HostSetup& setup)
        : converter_({.FFTSize = setup.fft_size,
                      .SamplePts = setup.frame_samples,
                      .WindowType = setup.window,
                      .DetectionRatio = 1,
                      .Intercept = static_cast<float>(setup.hop_bins) / static_cast<float>(setup.fft_size)}),
          frame_samples_(setup.frame_samples),
          hop_bins_(setup.hop_bins),
          frequencies_hz_(converter_.KeptBins()),
          magnitudes_(converter_.KeptBins()) {}

    std::span<float> Analyse(const SampleFrame& frame) override {
        // `span_hz` covers the hop's bins alone, so it is first widened to all the kept ones. With
        // 200 hop bins over 1 MHz, 400 kept bins and an Intercept of 0.1, that is 2 MHz kept and a
        // rate of 20 MHz.
        const double kept_hz = frame.span_hz * (static_cast<double>(magnitudes_.size()) / hop_bins_);
        const IQStream stream =
            Describe(Padded(frame), frame_samples_, kept_hz / converter_.Config().Intercept);
        converter_.DSP_FFT_IQSToMagnitude(stream, frequencies_hz_, magnitudes_);
        return Centre(std::span(magnitudes_));
    }

    std::span<const double> FrequenciesHz() const override { return Centre(std::span(frequencies_hz_)); }
    float LevelOffsetDb() const override { return -converter_.LevelCorrectionDb(); }

private:
    // The converter has a shortest window, which the widest bandwidths do not fill.
    SampleFrame Padded(SampleFrame frame) {
        if (converter_.SamplesRead() <= frame_samples_) return frame;
        // Refilled with zeros for each frame, so that nothing of the one before is left behind the
        // new samples.
        padded_.assign(converter_.SamplesRead() * sizeof(Sample), 0);  // no format is wider
        std::ranges::copy(frame.samples, padded_.begin());
        frame.samples = padded_;
        return frame;
    }

    // It also keeps a tenth of the bins at least, which is more than the narrowest hops have.
    template <typename Value>
    std::span<Value> Centre(std::span<Value> kept) const {
        // With 410 kept bins and a hop of 200 this starts at bin 105. Levels and frequencies go
        // through the same cut, so their indices still match.
        return kept.subspan(kept.size() / 2 - hop_bins_ / 2, hop_bins_);
    }

    // Must be declared before the two buffers, whose sizes are asked of it during construction.
    SpectrumConverter converter_;
    std::uint32_t frame_samples_;
    std::uint32_t hop_bins_;
    std::vector<double> frequencies_hz_;
    std::vector<float> magnitudes_;
    std::vector<std::uint8_t> padded_;
};

class FineStepAnalyser final : public SampleAnalyser {
public:
    FineStepAnalyser(const HostSetup& setup, const FineStep& step)
        : step_(step),
          frame_samples_(setup.frame_samples),
          filter_(LowPassFilter::DSP_LPF_ConfigureGaussian(
              step.cut_off, FineStep::kFilterTaps,
              setup.frame_samples / Truncate<std::uint32_t>(step.decimation))),
          frequencies_hz_(setup.hop_bins),
          magnitudes_(setup.hop_bins) {
        // A factor of 1 is refused, and leaves the samples as they are, which is what it stands for.
        std::uint64_t decimated_samples = 0;
        down_converter_.DSP_DDC_SetDecimation(step.decimation, frame_samples_, step_.decimation,
                                              decimated_samples);
    }

    std::span<float> Analyse(const SampleFrame& frame) override {
        const IQStream samples = Describe(frame, frame_samples_, step_.sample_rate_hz);
        const double half_span_hz = frame.span_hz / 2;
        for (std::size_t point = 0; point < magnitudes_.size(); ++point) {
            // Multiplied out for each point, so rounding errors do not add up. With a span of 1
            // kHz and steps of 100 Hz, point 0 lies 500 Hz below the centre and is shifted up by
            // 500 Hz, point 5 is not shifted, and point 10 is shifted down by 500 Hz.
            const double above_start_hz = static_cast<double>(point) * step_.step_hz;
            frequencies_hz_[point] = frame.centre_hz - half_span_hz + above_start_hz;
            magnitudes_[point] = Measure(samples, half_span_hz - above_start_hz);
        }
        return magnitudes_;
    }

    std::span<const double> FrequenciesHz() const override { return frequencies_hz_; }
    float LevelOffsetDb() const override {
        return static_cast<float>(10 * std::log10(kMilliwattsPerSquareVolt));
    }

private:
    // The filters are not cleared between frequencies: the run-in flushes them.
    float Measure(const IQStream& samples, double offset_hz) {
        down_converter_.Tune(offset_hz, step_.sample_rate_hz);
        down_converter_.DSP_DDC_Execute(samples, baseband_);
        const IQStream filtered = filter_.DSP_LPF_Execute_Complex(baseband_);
        const std::span outputs(static_cast<const Sample*>(filtered.IQSampleData), filter_.Config().Points);
        // The first kRunIn - 1 outputs still hold samples of the previous frequency and are
        // dropped. The filter must give at least that many.
        return SWP_AccumulatePoint(step_.combining, outputs.subspan(FineStep::kRunIn - 1),
                                   filtered.SampleScale);
    }

    FineStep step_;
    std::uint32_t frame_samples_;
    DownConverter down_converter_;
    LowPassFilter filter_;
    IQStream baseband_{};
    std::vector<double> frequencies_hz_;
    std::vector<float> magnitudes_;
};

}  // namespace

std::unique_ptr<SampleAnalyser> SampleAnalyser::For(const HostSetup& setup) {
    // The analyser copies what it needs, so `setup` need not outlive it.
    if (setup.fine_step) return std::make_unique<FineStepAnalyser>(setup, *setup.fine_step);
    return std::make_unique<FftAnalyser>(setup);
}

}  // namespace vexo
