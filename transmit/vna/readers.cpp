#include "transmit/vna/readers.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>
#include <vector>

#include "dsp/angles.hpp"
#include "dsp/decibels.hpp"
#include "transmit/vna/profile.hpp"
#include "transmit/vna/vna_hardware_config.hpp"

namespace vexo {
namespace {

// A sweep is joined wherever it stands, and its first points may be stale. So more than all are read.
constexpr std::int32_t kExtraSweepPoints = 8;
constexpr std::int32_t kExtraCalibrationPoints = 20;

// The samples lie in the bus's buffer, until its next read.
struct RawPoint {
    std::uint32_t index = 0;
    Bytes first_channel;
    Bytes second_channel;
};

struct Reading {
    std::uint32_t index = 0;
    std::complex<double> ratio;
};

bool IsFinite(std::complex<double> ratio) {
    return std::isfinite(ratio.real()) && std::isfinite(ratio.imag());
}

// A ratio of 0, which a load that matches perfectly gives, reads at the floor of every level from samples.
double LevelDb(std::complex<double> ratio) {
    return 20 * std::log10(FlooredMagnitude(std::abs(ratio)));
}

// Nor has it a phase: it reads 0, whatever signs its zeros carry.
double PhaseDegrees(std::complex<double> ratio) {
    return ratio == 0.0 ? 0.0 : std::arg(ratio) * 180 / kPi;
}

bool InSweep(const VnaState& analyser, std::uint32_t index) {
    return std::cmp_less(index, analyser.sweep.Points);
}

// Any point of the instrument's grid.
Status ReadGridPoint(Bus& bus, const VnaState& analyser, RawPoint& point) {
    Packet packet;
    VEXO_TRY(Bus_ReadDataPacket(bus, packet));

    // Each channel has half the samples that the packet counts, and must fill the point's arrays.
    const AnalyserBlock& block = packet.info.analyser;
    const std::size_t samples = block.sample_count / 2;
    const std::size_t channel_bytes = samples * kVnaSampleBytes;
    if (std::cmp_greater_equal(block.point_index, analyser.instrument_points) ||
        std::cmp_not_equal(samples, analyser.sweep.SamplesPerPoint) ||
        2 * channel_bytes > packet.body.size()) {
        return RC_PacketMismatch;
    }
    point = {.index = block.point_index,
             .first_channel = packet.body.first(channel_bytes),
             .second_channel = packet.body.subspan(channel_bytes, channel_bytes)};
    return RC_Ok;
}

// The next point of the sweep. Those that only the instrument's grid has end each of its passes, and are
// passed over; a longer run of them than the grid ends in is refused.
Status ReadPoint(Bus& bus, const VnaState& analyser, RawPoint& point) {
    if (!analyser.Configured()) return RC_InvalidConfiguration;
    const std::int64_t beyond_sweep = analyser.instrument_points - analyser.sweep.Points;
    for (std::int64_t passed = 0;; ++passed) {
        VEXO_TRY(ReadGridPoint(bus, analyser, point));
        if (InSweep(analyser, point.index)) return RC_Ok;
        if (passed == beyond_sweep) return RC_PacketMismatch;
    }
}

Status ReadRatio(Bus& bus, VnaState& analyser, Reading& reading) {
    RawPoint point;
    VEXO_TRY(ReadPoint(bus, analyser, point));
    // A reference channel without the tone gives no ratio. A second channel without it gives one of 0.
    const std::complex<double> reference = analyser.meter->Measure(point.first_channel);
    if (reference == 0.0) return RC_PacketMismatch;
    reading = {.index = point.index, .ratio = analyser.meter->Measure(point.second_channel) / reference};
    if (analyser.correcting) {
        reading.ratio =
            analyser.correction.Apply(reading.ratio, point.index, analyser.profile.MeasurementMode);
    }
    return IsFinite(reading.ratio) ? RC_Ok : RC_PacketMismatch;
}

// Reads a sweep and the extra points, and hands each reading to `take`. A point read twice is taken twice,
// the later reading last. Fails unless every point of the sweep came.
Status ReadSweep(Bus& bus, VnaState& analyser, std::int32_t extra_points, const auto& take) {
    std::vector<bool>& arrived = analyser.arrived;
    std::fill(arrived.begin(), arrived.end(), false);
    for (std::int32_t count = 0; count < analyser.sweep.Points + extra_points; ++count) {
        Reading reading;
        VEXO_TRY(ReadRatio(bus, analyser, reading));
        take(reading);
        arrived[reading.index] = true;
    }
    return std::find(arrived.begin(), arrived.end(), false) == arrived.end() ? RC_Ok : RC_PacketMismatch;
}

void Deliver(Bytes channel, ChannelArrays arrays) {
    for (std::size_t index = 0; index < channel.size() / kVnaSampleBytes; ++index) {
        const std::complex<double> sample = SampleAt(channel, index);
        arrays.i[index] = sample.real();
        arrays.q[index] = sample.imag();
    }
}

void Deliver(const Reading& reading, const VNA_Info& sweep, RatioArrays arrays, std::size_t position) {
    arrays.frequencies_hz[position] = FrequencyAt(sweep, reading.index);
    arrays.magnitudes_db[position] = LevelDb(reading.ratio);
    arrays.phases_degrees[position] = PhaseDegrees(reading.ratio);
}

}  // namespace

Status VNA_GetIQStream(Bus& bus, const VnaState& analyser, ChannelArrays first, ChannelArrays second,
                       std::int32_t& index) {
    RawPoint point;
    VEXO_TRY(ReadPoint(bus, analyser, point));
    Deliver(point.first_channel, first);
    Deliver(point.second_channel, second);
    index = static_cast<std::int32_t>(point.index);
    return RC_Ok;
}

Status VNA_GetPartialSweep(Bus& bus, VnaState& analyser, RatioArrays point, std::int32_t& index) {
    Reading reading;
    VEXO_TRY(ReadRatio(bus, analyser, reading));
    Deliver(reading, analyser.sweep, point, 0);
    index = static_cast<std::int32_t>(reading.index);
    return RC_Ok;
}

Status VNA_GetFullSweep(Bus& bus, VnaState& analyser, RatioArrays trace) {
    return ReadSweep(bus, analyser, kExtraSweepPoints,
                     [&](const Reading& reading) { Deliver(reading, analyser.sweep, trace, reading.index); });
}

Status VNA_Calibration(DeviceCore& core, SigState& source, VnaState& analyser, std::uint32_t standard) {
    if (!analyser.Configured()) return RC_InvalidConfiguration;
    VEXO_TRY(VNA_Configuration(core, source, analyser, analyser.profile));
    analyser.correcting = false;
    // The standard is stored only once the whole of its sweep has come.
    std::vector<std::complex<double>>& raw = analyser.raw_sweep;
    VEXO_TRY(ReadSweep(core.bus, analyser, kExtraCalibrationPoints,
                       [&](const Reading& reading) { raw[reading.index] = reading.ratio; }));
    for (std::size_t index = 0; index < raw.size(); ++index) {
        analyser.correction.StoreStandard(standard, index, raw[index]);
    }
    return VNA_Calibration_Done(analyser);
}

Status VNA_Calibration_Done(VnaState& analyser) {
    if (!analyser.Configured()) return RC_InvalidConfiguration;
    analyser.correction.ComputeTerms(analyser.sweep);
    analyser.correcting = true;
    return RC_Ok;
}

}  // namespace vexo
