// Any settings into the signal processing, with any samples or any trace.

#include <array>
#include <optional>

#include "dsp/samples.hpp"
#include "fuzz/harness/array.hpp"
#include "fuzz/harness/target.hpp"
#include "vexo_api.h"

namespace vexo::fuzz {
namespace {

// Larger sizes are valid too, but slow.
constexpr std::uint32_t kMostPoints = 5000;

constexpr std::size_t kFloatPairBytes = 2 * sizeof(float);

// `count` values, made of the rest of the input over and over.
template <typename T>
std::vector<T> Repeated(Input input, std::size_t count) {
    std::vector<T> values;
    while (values.size() < count && !input.Empty()) values.push_back(input.Take<T>());
    for (std::size_t index = 0; !values.empty() && values.size() < count; ++index) {
        values.push_back(values[index]);
    }
    values.resize(count);
    values.shrink_to_fit();
    return values;
}

struct BlockShape {
    double sample_rate_hz;
    float scale;
    std::uint16_t pairs;
    std::uint16_t format;
};

struct Block {
    Block(Input input, std::optional<std::uint32_t> pairs = {}) {
        const auto shape = input.Take<BlockShape>();
        stream.SampleScale = shape.scale;
        stream.Profile.DataFormat = shape.format;
        stream.StreamInfo.SampleRate = shape.sample_rate_hz;
        stream.StreamInfo.SamplesPerPacket = pairs.value_or(shape.pairs % kMostPoints);
        const std::size_t pair_bytes = VisitSamples(stream, [](auto* value) { return 2 * sizeof *value; });
        bytes = Repeated<std::uint8_t>(input, stream.StreamInfo.SamplesPerPacket * pair_bytes);
        stream.IQSampleData = bytes.data();
    }

    IQStream stream{};
    std::vector<std::uint8_t> bytes;
};

template <typename State, auto kOpen, auto kClose>
struct Handle {
    Handle() { kOpen(&state); }
    // The second close finds the slot empty, and must leave it so.
    ~Handle() {
        kClose(&state);
        kClose(&state);
    }
    State* state = nullptr;
};
using Dsp = Handle<DspState, DSP_Open, DSP_Close>;
using Asd = Handle<AsdState, ASD_Open, ASD_Close>;

void Spectrum(Input input) {
    Dsp dsp;
    auto config = input.Take<DSP_FFT_Config>();
    config.FFTSize %= kMostPoints;
    config.SamplePts %= kMostPoints;
    std::uint32_t points = 0;
    if (DSP_FFT_Configuration(&dsp.state, &config, &config, &points, Doubles()) != RC_Ok) return;
    const Block block(input, std::min(config.SamplePts, config.FFTSize));
    DSP_FFT_IQSToSpectrum(&dsp.state, &block.stream, Doubles(points), Floats(points));
}

void LowPass(Input input) {
    Dsp dsp;
    auto config = input.Take<DSP_LPF_Config>();
    config.Points %= kMostPoints;
    DSP_LPF_Configuration(&dsp.state, &config, &config);
    DSP_LPF_Execute_Real(&dsp.state, Repeated<float>(input, config.Points).data(), Floats(config.Points));
    const Block block(input, config.Points);
    IQStream out{};
    DSP_LPF_Execute_Complex(&dsp.state, &block.stream, &out);
    Use(out.IQSampleData, config.Points * kFloatPairBytes);
}

void DownConverter(Input input) {
    Dsp dsp;
    auto config = input.Take<DSP_DDC_Config>();
    DSP_DDC_Configuration(&dsp.state, &config, &config);
    const auto first_pairs = static_cast<std::uint32_t>(input.Take<std::uint64_t>() % kMostPoints);
    for (const Block& block : std::array{Block(input, first_pairs), Block(input)}) {
        IQStream out{};
        if (DSP_DDC_Execute(&dsp.state, &block.stream, &out) != RC_Ok) return;
        if (out.IQSampleData == block.stream.IQSampleData) return;
        Use(out.IQSampleData, out.StreamInfo.SamplesPerPacket * kFloatPairBytes);
    }
}

void Modulation(Input input) {
    using Samples = Array<std::int16_t>;
    Asd asd;
    const auto am = input.Take<ASD_AMProfile>();
    const auto fm = input.Take<ASD_FMProfile>();
    const auto pulse = input.Take<ASD_PulseProfile>();
    auto sine = input.Take<DSP_Sine>();
    const std::uint32_t size = sine.Points %= kMostPoints;
    const auto count = static_cast<std::int32_t>(size);
    ASD_GenerateAMWaveform(&asd.state, &am, Floats(size), Samples(size), Samples(size), &count);
    ASD_GenerateFMWaveform(&asd.state, &fm, Floats(size), Samples(size), Samples(size), &count);
    ASD_GeneratePulseWaveform(&asd.state, &pulse, Samples(size), Samples(size), &count);
    DSP_NCO_Execute(&sine, Floats(size), Floats(size));

    const Block block(input, size);
    ASD_Demodulate_FM(&asd.state, &block.stream, am.Reset != 0, Floats(size), Doubles());
    ASD_Demodulate_AM(&block.stream, Floats(size));
}

void IqImbalance(Input input) {
    const Block block(input);
    if (block.stream.Profile.DataFormat != IQDataFormat_Int16) return;
    CAL_QDC_GetOptParam(&block.stream, Array<CAL_QDCOptParam>());
}

struct TraceSettings {
    double start_hz;
    double step_hz;
    DSP_ACPRConfig channels;
    float amount;
    std::uint8_t method;
    std::uint32_t start;
    std::uint32_t window;
    std::uint32_t order;
};

void Analyses(Input input) {
    constexpr std::size_t kMostTracePoints = 200;
    auto [start_hz, step_hz, channels, amount, method, start, window, order] = input.Take<TraceSettings>();
    channels.AdjacentPairs %= 8;
    const auto count = static_cast<std::uint32_t>(input.Choice(kMostTracePoints));
    std::vector<float> trace = Repeated<float>(input, count);
    std::vector<double> axis(count);
    for (std::uint32_t point = 0; point < count; ++point) axis[point] = start_hz + point * step_hz;

    const double* hz = axis.data();
    const float* levels = trace.data();
    DSP_InterceptSpectrum(channels.CenterFreq, channels.Spacing, hz, levels, count, Doubles(count),
                          Floats(count), Array<std::uint32_t>());
    DSP_TraceAnalysis_IM2(hz, levels, count, Array<DSP_IM2Result>());
    DSP_TraceAnalysis_IM3(hz, levels, count, Array<DSP_IM3Result>());
    DSP_TraceAnalysis_PhaseNoise(hz, levels, &channels.Spacing, count, 1, Doubles(), Floats());
    DSP_TraceAnalysis_XdBBW(hz, levels, count, amount, Array<DSP_XdBResult>());
    DSP_TraceAnalysis_OBW(hz, levels, count, amount, Array<DSP_OBWResult>());
    DSP_TraceAnalysis_ACPR(hz, levels, count, &channels, Array<DSP_ACPRResult>(channels.AdjacentPairs));
    DSP_AudioAnalysis(std::vector<double>(levels, levels + count).data(), count, step_hz,
                      Array<DSP_AudioResult>());
    DSP_TraceSmooth(trace.data(), count, method, start, window, order);
}

constexpr std::array kJobs{Spectrum, LowPass, DownConverter, Modulation, IqImbalance, Analyses};

void Run(Input input) {
    const auto job = kJobs[input.Choice(kJobs.size())];
    job(input);
}

std::vector<Seed> Seeds() {
    constexpr BlockShape kShape{
        .sample_rate_hz = 1e6, .scale = 1, .pairs = 300, .format = IQDataFormat_Int16};
    constexpr std::array<std::int16_t, 8> kTone{900, 0, 0, 900, -900, 0, 0, -900};
    constexpr std::array kLevels{-100.0F, -95.0F, -10.0F, -99.0F, -101.0F, -12.0F, -98.0F, -100.0F};
    const auto job = [](auto function) {
        return Seed().AddChoice(std::ranges::find(kJobs, function) - kJobs.begin());
    };
    const auto down_converter = [&](float factor) {
        return job(DownConverter)
            .Add(DSP_DDC_Config{1e5, 1e6, factor, 300}, std::uint64_t{kShape.pairs}, kShape, kTone);
    };
    const auto analyses = [&](std::uint8_t method) {
        const TraceSettings settings{0, 1e3, {1e3, 20e3, 6e3, 8e3, 2}, 0.9F, method, 0, 7, 2};
        return job(Analyses).Add(settings).AddChoice(40).Add(kLevels);
    };
    return {
        job(Spectrum).Add(DSP_FFT_Config{256, 200, WindowType_FlatTop, TraceDetector_Max, 2, 0.8F}, kShape,
                          kTone),
        job(LowPass).Add(DSP_LPF_Config{31, 0.25F, 60, 0, 100}, kShape, kTone),
        down_converter(8),
        down_converter(256),
        down_converter(2.5F),
        job(Modulation)
            .Add(ASD_AMProfile{1e3, 0.5, 1e6, 1000}, ASD_FMProfile{1e3, 1e4, 1e6, 1000},
                 ASD_PulseProfile{1e4, 1e6, 40, 0.5, 1000}, DSP_Sine{1e3, 1, 0, 1e6, 100}, kShape, kTone),
        job(IqImbalance).Add(kShape, kTone),
        analyses(SmoothMethod_MovingAverage),
        analyses(SmoothMethod_Median),
        analyses(SmoothMethod_Polynomial),
    };
}

const Target kTarget("signal_processing", Run, Seeds);

}  // namespace
}  // namespace vexo::fuzz
