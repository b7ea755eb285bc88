#include "receive/swp/engine/level_correction.hpp"

#include "core/calibration/if_correction.hpp"
#include "dsp/samples.hpp"

namespace vexo {

LevelCorrection::LevelCorrection(const HopSetup& setup)
    : start_hz_(setup.start_hz),
      step_hz_(setup.StepHz()),
      frequencies_hz_(setup.hop_points),
      corrections_db_(setup.hop_points) {}

void LevelCorrection::Apply(DeviceCore& core, const PacketInfo& packet, const HopGeometry& geometry,
                            HopTrace& trace) {
    const float offset_db = trace.pending_offset_db;
    if (core.amplitude.BypassesAmplitude()) {
        for (float& level : trace.levels_db) level += offset_db;
        trace.peak.level_db += offset_db;
        return;
    }

    if (core.amplitude.Follow(packet.state.Temperature)) {
        up_to_date_.Clear();
        computed_ = 0;
    }
    if (IsDue(packet.hop)) SWP_ApplyFrequencyResponse(core, packet, geometry, offset_db);
    if (core.amplitude.BypassesRfCorrection()) return;

    const std::span corrections_db = corrections_db_.Row(packet.hop.hop_index);
    const std::span levels_db(trace.levels_db);
    for (std::size_t entry = 0; entry < levels_db.size(); ++entry) levels_db[entry] += corrections_db[entry];
    trace.peak.level_db += corrections_db[trace.peak.index];
}

// The first two hops are done again, once the instrument has settled. Counting alone would miss hops
// where some are lost or repeated.
bool LevelCorrection::IsDue(const HopBlock& block) const {
    return computed_ < std::uint64_t{block.hop_count} + 2 || up_to_date_[block.hop_index] == 0;
}

void LevelCorrection::SWP_ApplyFrequencyResponse(const DeviceCore& core, const PacketInfo& packet,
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
    temperatures_ = corrector_.Compute(core.calibration, measured, frequencies_hz_, corrections_db_.Row(hop));
    up_to_date_.Row(hop).front() = 1;
    ++computed_;
}

float SWP_ApplyRFCalibration(DeviceCore& core, const PacketInfo& packet) {
    const Temperature temperature = packet.state.Temperature;
    core.amplitude.Store(temperature);
    const float amplitude_scale = AmplitudeScale(RfCorrectionDb(core.calibration, packet.state, temperature));
    return SampleScale(amplitude_scale, IfGainDb(core.calibration.ifa, temperature, packet.state)) *
           FormatFactor(packet.hop.sample_format);
}

}  // namespace vexo
