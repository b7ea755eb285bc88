/*
 * Converts a clamped profile to the instrument's units, codes and sizes, then lays the result out
 * as a record of 152 bytes. The sample count and the grid come from the functions that also
 * describe the sweep to the host, so what the instrument is told and what the readers expect
 * change together. VNA_BuildHardwareConfig makes every choice that depends on the profile, while
 * Encode only places values.
 */
#include "transmit/vna/vna_hardware_config.hpp"

#include <bit>

#include "support/numeric.hpp"
#include "support/wire.hpp"
#include "transmit/vna/profile.hpp"

namespace vexo {
namespace {

// At 12.5 MHz, 3770 samples last 301.6 us, cut to 301, and settling makes it 321. The
// multiplication comes first because 1'000'000 / kVnaSampleRateHz would be 0 in integers, and it
// needs 64 bits for long points.
std::uint32_t PointTimeUs(std::int64_t samples_per_channel) {
    constexpr std::int64_t kSettlingUs = 20;
    return static_cast<std::uint32_t>(kSettlingUs + samples_per_channel * 1'000'000 / kVnaSampleRateHz);
}

}  // namespace

std::array<std::uint8_t, 152> Encode(const VnaHardwareConfig& record) {
    // Starts as zeros, so the bytes that no field covers go out as 0. The offsets alone fix the
    // layout: members of VnaHardwareConfig can change places without changing the record.
    std::array<std::uint8_t, 152> bytes{};
    const WireWriter field(bytes);
    field(0x0C, record.point_time_us);
    field(0x10, record.path_code);
    field(0x11, record.selector_s1);
    field(0x14, record.source_level_dbm);
    field(0x18, record.level_l4);
    field(0x1C, record.level_l1);
    field(0x20, record.level_l2);
    field(0x24, record.level_l3);
    field(0x28, record.sweep_code);
    field(0x30, record.cw_hz);
    field(0x38, record.start_hz);
    field(0x40, record.stop_hz);
    field(0x48, record.step_hz);
    field(0x58, record.selector_s2);
    field(0x59, record.selector_s3);
    field(0x5B, record.selector_s4);
    field(0x68, record.samples);
    field(0x70, record.port_code);
    field(0x71, record.sync_mode);
    field(0x78, record.ref_clock_millihertz);
    field(0x88, record.fft_bytes);
    field(0x8C, record.sample_bytes);

    // The same in every configuration.
    field(0x50, kVnaToneOffsetHz);
    field(0x64, std::uint32_t{1});
    field(0x6C, std::uint32_t{32'000 / kVnaDecimation});
    field(0x80, kVnaAdcRateHz);
    field(0x84, kVnaDecimation);
    field(0x90, std::uint16_t{8});
    return bytes;
}

VnaHardwareConfig VNA_BuildHardwareConfig(const VNA_Profile& profile) {
    const auto samples = static_cast<std::uint32_t>(SamplesOfBothChannels(profile));
    // Path and sweep codes swap 1 and 3 in mode 2, while the port code depends on reflection
    // alone.
    const bool mode_2 = profile.MeasurementMode == 2;
    const bool reflection = profile.MeasurementMode == VNA_MeasurementMode_Reflection;
    const WholeHertzGrid grid = InstrumentGrid(profile);
    // For 7540 samples, sample_bytes is 30160 and fft_bytes is 8192 * 4 = 32768. The clock goes in
    // millihertz, and 100 MHz is then 1e11, so that field has 64 bits.
    return {
        .point_time_us = PointTimeUs(samples / 2),
        .path_code = static_cast<std::uint8_t>(mode_2 ? 3 : 1),
        .sweep_code = static_cast<std::uint8_t>(mode_2 ? 1 : 3),
        .port_code = static_cast<std::uint8_t>(reflection ? 2 : 5),
        .source_level_dbm = Truncate<std::int32_t>(profile.SourceLevel),
        .level_l1 = Truncate<std::int32_t>(profile.LevelL1),
        .level_l2 = Truncate<std::int32_t>(profile.LevelL2),
        .level_l3 = Truncate<std::int32_t>(profile.LevelL3),
        .level_l4 = Truncate<std::int32_t>(profile.LevelL4),
        .cw_hz = Truncate<std::int64_t>(profile.CWFreq),
        .start_hz = grid.start_hz,
        .stop_hz = grid.stop_hz,
        .step_hz = grid.step_hz,
        .selector_s1 = static_cast<std::uint8_t>(profile.SelectorS1),
        .selector_s2 = static_cast<std::uint8_t>(profile.SelectorS2),
        .selector_s3 = static_cast<std::uint8_t>(profile.SelectorS3),
        .selector_s4 = static_cast<std::uint8_t>(profile.SelectorS4),
        .sync_mode = static_cast<std::uint8_t>(profile.SyncMode),
        .ref_clock_millihertz = Truncate<std::uint64_t>(profile.RefClockFreq * 1000),
        .samples = samples,
        .sample_bytes = samples * kVnaSampleBytes,
        .fft_bytes = std::bit_ceil(samples) * kVnaSampleBytes,
    };
}

}  // namespace vexo
