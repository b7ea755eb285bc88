#include "receive/swp/engine/level_correction.hpp"

#include <cmath>
#include <limits>

#include "core/calibration/if_correction.hpp"
#include "dsp/samples.hpp"
#include "dsp/simd.hpp"

namespace vexo {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Adds and checks in the same pass. A comparison with NaN is false, and without an early exit the loop
// vectorises.
VEXO_CLONED_FOR("avx2")
bool AddFinite(float* __restrict levels_db, const float* __restrict corrections_db, std::size_t count) {
    int finite = 1;
    for (std::size_t entry = 0; entry < count; ++entry) {
        levels_db[entry] += corrections_db[entry];
        finite &= static_cast<int>(std::fabs(levels_db[entry]) < kInfinity);
    }
    return finite != 0;
}

VEXO_CLONED_FOR("avx2")
bool AddFinite(float* levels_db, float offset_db, std::size_t count) {
    int finite = 1;
    for (std::size_t entry = 0; entry < count; ++entry) {
        levels_db[entry] += offset_db;
        finite &= static_cast<int>(std::fabs(levels_db[entry]) < kInfinity);
    }
    return finite != 0;
}

bool IsFinite(std::span<const float> values) {
    int finite = 1;
    for (const float value : values) finite &= static_cast<int>(std::fabs(value) < kInfinity);
    return finite != 0;
}

}  // namespace

LevelCorrection::LevelCorrection(const HopSetup& setup)
    : start_hz_(setup.start_hz),
      step_hz_(setup.StepHz()),
      frequencies_hz_(setup.hop_points),
      corrections_db_(setup.hop_points) {}

void LevelCorrection::Apply(DeviceCore& core, const PacketInfo& packet, const HopGeometry& geometry,
                            HopTrace& trace) {
    const float offset_db = trace.pending_offset_db;
    std::vector<float>& levels_db = trace.levels_db;
    if (core.amplitude.BypassesAmplitude()) {
        trace.peak.level_db += offset_db;
        trace.finite = AddFinite(levels_db.data(), offset_db, levels_db.size()) && trace.finite &&
                       std::isfinite(trace.peak.level_db);
        return;
    }

    if (core.amplitude.Follow(packet.state.Temperature)) {
        up_to_date_.Clear();
        computed_ = 0;
    }
    // The offset goes into the hop's correction, and a stored one already has it. A normaliser of 0 leaves
    // none to work one out with.
    bool corrected = !IsDue(packet.hop);
    if (!corrected && std::isfinite(offset_db)) {
        corrected = SWP_ApplyFrequencyResponse(core, packet, geometry, offset_db);
    }
    if (core.amplitude.BypassesRfCorrection()) return;
    if (!corrected) {
        trace.finite = false;
        return;
    }

    const std::span corrections_db = corrections_db_.Row(packet.hop.hop_index);
    trace.peak.level_db += corrections_db[trace.peak.index];
    trace.finite = AddFinite(levels_db.data(), corrections_db.data(), levels_db.size()) && trace.finite &&
                   std::isfinite(trace.peak.level_db);
}

// The first two hops are done again, once the instrument has settled. Counting alone would miss hops
// where some are lost or repeated.
bool LevelCorrection::IsDue(const HopBlock& block) const {
    return computed_ < std::uint64_t{block.hop_count} + 2 || up_to_date_[block.hop_index] == 0;
}

bool LevelCorrection::SWP_ApplyFrequencyResponse(const DeviceCore& core, const PacketInfo& packet,
                                                 const HopGeometry& geometry, float offset_db) {
    const std::size_t hop = packet.hop.hop_index;
    const std::size_t entries = frequencies_hz_.size();
    for (std::size_t entry = 0; entry < entries; ++entry) {
        const std::size_t first_of_point = hop * entries + entry - entry % geometry.entries_per_point;
        frequencies_hz_[entry] = start_hz_ + static_cast<double>(first_of_point) * step_hz_;
    }

    const std::size_t last_point = (entries - 1) / geometry.entries_per_point;
    const double last_hz = geometry.start_hz + static_cast<double>(last_point) * geometry.step_hz;
    const SweepHop measured{.state = packet.state,
                            .temperature = core.amplitude.StoredTemperature(),
                            .span_hz = {geometry.start_hz, last_hz},
                            .device_offset_db = offset_db};
    const std::span corrections_db = corrections_db_.Row(hop);
    temperatures_ = corrector_.Compute(core.calibration, measured, frequencies_hz_, corrections_db);
    ++computed_;
    const bool finite = IsFinite(corrections_db);
    up_to_date_.Row(hop).front() = finite ? 1 : 0;
    return finite;
}

float SWP_ApplyRFCalibration(DeviceCore& core, const PacketInfo& packet, const HopGeometry& geometry) {
    const Temperature temperature = packet.state.Temperature;
    core.amplitude.Store(temperature);
    // Each hop at its own tuning, as its levels are corrected. The packet names the first hop's, which for a
    // hop in a later band lies beyond that band's curve.
    const DeviceState hop_state = geometry.StateOfHop(packet.state);
    const float amplitude_scale = AmplitudeScale(RfCorrectionDb(core.calibration, hop_state, temperature));
    return SampleScale(amplitude_scale, IfGainDb(core.calibration.ifa, temperature, packet.state)) *
           FormatFactor(packet.hop.sample_format);
}

}  // namespace vexo
