/*
 * Runs an IQ stream through a mixer, a power-of-two decimator and a resampler, and keeps the
 * stream's record in step with its samples. Configuration splits the requested factor between the
 * last two stages. Each stage copies the incoming record, then points it at its own output and
 * corrects format, size and rate. The stages hold state from block to block, so blocks must arrive
 * in order, with a reset before an unrelated stream.
 */
#include "dsp/ddc/down_converter.hpp"

#include <bit>
#include <cmath>

#include "dsp/samples.hpp"
#include "support/numeric.hpp"

namespace vexo {
namespace {

constexpr double kDefaultOffsetHz = 1e6;
constexpr double kDefaultSampleRateHz = 5e7;

constexpr Range<float> kFactors{1, DecimBank::kMaxFactor};

SampleBlock SamplesOf(const IQStream& stream) {
    return {stream.IQSampleData, stream.StreamInfo.SamplesPerPacket, stream.Profile.DataFormat};
}

Status CheckReadable(const SampleBlock& block) {
    if (!IsSampleFormat(block.format)) return RC_SampleFormatInvalid;
    // A null pointer is accepted only for an empty block.
    return block.data != nullptr || block.count == 0 ? RC_Ok : RC_Failed;
}

// Copies no samples: the record points into memory that it does not own.
void SetSamples(IQStream& stream, std::span<Sample> samples) {
    stream.IQSampleData = samples.data();
    stream.Profile.DataFormat = IQDataFormat_Float;
    stream.StreamInfo.SamplesPerPacket = static_cast<std::uint32_t>(samples.size());
    stream.StreamInfo.BytesPerPacket = static_cast<std::uint32_t>(samples.size_bytes());
}

void SetRate(IQStream& stream, std::uint32_t decimation, double sample_rate_hz) {
    stream.Profile.Decimation = decimation;
    SetSampleRate(sample_rate_hz, stream.StreamInfo);
}

}  // namespace

void DSP_DDC_DeInit(DSP_DDC_Config& config) {
    config.OffsetFreq = kDefaultOffsetHz;
    config.SampleRate = kDefaultSampleRateHz;
    config.SamplePoints = kFullPacketSamples;
}

Status DownConverter::DSP_DDC_Configuration(const DSP_DDC_Config& in, DSP_DDC_Config& out) {
    // The mixer would turn at no rate that can be named, and the setup before stays.
    if (AnyNotFinite(in.OffsetFreq, in.SampleRate)) return RC_InvalidConfiguration;
    // Copies all fields first; the decimation step then overwrites the factor and the point count
    // with what it applied.
    out = in;
    Tune(in.OffsetFreq, in.SampleRate);
    return DSP_DDC_SetDecimation(in.DecimateFactor, in.SamplePoints, out.DecimateFactor, out.SamplePoints);
}

Status DownConverter::DSP_DDC_SetDecimation(float factor, std::uint64_t points, float& factor_out,
                                            std::uint64_t& points_out) {
    const float applied = kFactors.Clamp(factor);
    // A factor of 10 gives a bank factor of 8 and leaves 1.25, so the resampler runs at 0.8. For
    // 1000 points, the bank gives 125 and the resampler 100.
    const std::uint32_t bank_factor = std::bit_floor(Truncate<std::uint32_t>(applied));
    const float rate = 1 / (applied / static_cast<float>(bank_factor));

    // Stages are rebuilt only when their setting changes, but both are reset either way, so no
    // samples from before carry over.
    if (bank_factor != bank_.Factor()) bank_ = DecimBank(bank_factor);
    if (rate != resampler_.Rate()) resampler_ = Resampler(rate);
    bank_.Reset();
    resampler_.Reset();

    const float bank_points = std::ceil(static_cast<float>(points) / static_cast<float>(bank_factor));
    points_out = Truncate<std::uint32_t>(std::ceil(bank_points * rate));
    factor_out = applied;
    return factor > kFactors.min && factor <= kFactors.max ? RC_Ok : RC_DecimationFactorInvalid;
}

void DownConverter::DSP_DDC_Reset() {
    mixer_.Reset();
    bank_.Reset();
    resampler_.Reset();
}

Status DownConverter::DSP_DDC_Mix(const IQStream& in, IQStream& out) {
    out = in;
    // A stage that is off returns before the check, so it passes on records that it could not
    // read.
    if (!mixer_.IsOn()) return RC_Ok;
    const SampleBlock block = SamplesOf(in);
    VEXO_TRY(CheckReadable(block));
    SetSamples(out, mixer_.Run(block));
    return RC_Ok;
}

Status DownConverter::DSP_DDC_Decimate(const IQStream& in, IQStream& out) {
    out = in;
    const std::uint32_t factor = bank_.Factor();
    if (factor == 1) return RC_Ok;
    const SampleBlock block = SamplesOf(in);
    VEXO_TRY(CheckReadable(block));
    // After mixing, the block says Float, so the format that the stream began in comes from the
    // mixer; the CIC plans its word widths by it.
    SetSamples(out, bank_.Run(block, mixer_.OriginalFormat(block)));
    // `in` and `out` may be one record, as in DSP_DDC_Execute. The old decimation and rate are
    // still there, since SetSamples leaves them alone.
    SetRate(out, in.Profile.Decimation * factor, in.StreamInfo.SampleRate / factor);
    return RC_Ok;
}

Status DownConverter::DSP_DDC_Resample(const IQStream& in, IQStream& out) {
    out = in;
    const float rate = resampler_.Rate();
    if (rate == 1) return RC_Ok;
    const SampleBlock block = SamplesOf(in);
    VEXO_TRY(CheckReadable(block));
    SetSamples(out, resampler_.Run(block));
    // The decimation is a whole number and loses any fraction, 2 / 0.8 = 2.5 becoming 2, so the
    // sample rate is the field to rely on for the exact ratio.
    SetRate(out, Truncate<std::uint32_t>(static_cast<float>(in.Profile.Decimation) / rate),
            rate * in.StreamInfo.SampleRate);
    return RC_Ok;
}

Status DownConverter::DSP_DDC_Execute(const IQStream& in, IQStream& out) {
    // The first two stages work on a local record, so `out` is not written if either of them
    // fails.
    IQStream stream{};
    VEXO_TRY(DSP_DDC_Mix(in, stream));
    VEXO_TRY(DSP_DDC_Decimate(stream, stream));
    return DSP_DDC_Resample(stream, out);
}

}  // namespace vexo
