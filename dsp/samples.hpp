// Interleaved IQ samples: their scales and rates, and their type, which is known only at run time.
#pragma once

#include <cstdint>

#include "vexo/common.h"

namespace vexo {

// Into 50 ohms.
inline constexpr double kMilliwattsPerSquareVolt = 20;

// A 32-bit sample or a detector point has this many units to one of an int16 sample.
inline constexpr float kWideUnitsPerCount = 65536;

// The int16 pairs in the instrument's largest IQ packet, and so the default size of a block.
inline constexpr std::uint32_t kFullPacketSamples = 16242;

// Sets the bandwidth too: the share of the rate that the decimation filters pass.
constexpr void SetSampleRate(double sample_rate_hz, IQS_StreamInfo& info) {
    constexpr double kUsableShare = 0.8;
    info.SampleRate = sample_rate_hz;
    info.Bandwidth = kUsableShare * sample_rate_hz;
}

// From the scale of an int16 sample to that of a format. An int8 sample is the upper half of an int16 one,
// and an int16 sample that of an int32 one.
constexpr float FormatFactor(std::uint32_t format) {
    if (format == IQDataFormat_Int32) return 1 / kWideUnitsPerCount;
    return format == IQDataFormat_Int8 ? 256 : 1;
}

// Of the instrument's formats. Any other counts as int16.
constexpr std::uint32_t BytesPerIqPair(std::uint32_t format) {
    if (format == IQDataFormat_Int32) return 8;
    return format == IQDataFormat_Int8 ? 2 : 4;
}

constexpr bool IsSampleFormat(std::uint32_t format) {
    return format == IQDataFormat_Int16 || format == IQDataFormat_Int32 || format == IQDataFormat_Int8 ||
           format == IQDataFormat_Float;
}

// Calls `visit` with `data` as a pointer to its values, I first. An unknown format counts as float, so a
// caller that must refuse one asks IsSampleFormat first.
template <typename Visit>
decltype(auto) VisitSamples(std::uint32_t format, const void* data, Visit&& visit) {
    switch (format) {
        case IQDataFormat_Int16: return visit(static_cast<const std::int16_t*>(data));
        case IQDataFormat_Int32: return visit(static_cast<const std::int32_t*>(data));
        case IQDataFormat_Int8: return visit(static_cast<const std::int8_t*>(data));
        default: return visit(static_cast<const float*>(data));
    }
}

template <typename Visit>
decltype(auto) VisitSamples(const IQStream& stream, Visit&& visit) {
    return VisitSamples(stream.Profile.DataFormat, stream.IQSampleData, visit);
}

}  // namespace vexo
