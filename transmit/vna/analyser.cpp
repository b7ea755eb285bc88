/*
 * Configures the network analyser and starts its sweep through the transmitter. VNA_Configuration
 * checks and clamps the wanted profile, renews the per-point state, sets the bus's packet format
 * and then runs the stop, configure and start sequence. A refused profile leaves the previous
 * state as it was, while an accepted one replaces it before the first instruction goes out.
 */
#include "transmit/vna/analyser.hpp"

#include <algorithm>
#include <bit>
#include <tuple>
#include <vector>

#include "core/bus/state_words.hpp"
#include "core/device/start_handshake.hpp"
#include "transmit/vna/profile.hpp"
#include "transmit/vna/vna_hardware_config.hpp"

namespace vexo {
namespace {

using enum InstructionCode;

constexpr std::uint16_t kVnaPacketSize = 1024;

// If a packet had 3000 bytes left after the overhead, the limit would be 2048 bytes of samples,
// since anything more rounds up to 4096. A sweep without points is refused too.
bool Fits(const VNA_Profile& profile, const VNA_Info& sweep) {
    // The most whose bytes, rounded up to a power of two, still fit a packet.
    constexpr std::int32_t kMaxSamples =
        std::bit_floor(kMaxPacketBytes - kPacketOverheadBytes) / kVnaSampleBytes;
    return Range{1, VEXO_MAX_VNA_POINTS}.Contains(sweep.Points) &&
           SamplesOfBothChannels(profile) <= kMaxSamples;
}

PacketFormat FormatOf(const VnaHardwareConfig& record) {
    // A read has to hold the larger of the two needs, in whole packets: 2500 bytes become 3072.
    const std::uint32_t needed = std::max(record.fft_bytes, record.sample_bytes + kPacketOverheadBytes);
    return {.packet_size = kVnaPacketSize, .bytes_per_read = RoundUpToMultiple(needed, kVnaPacketSize)};
}

// One sample over and over, which the transmitter turns into a plain carrier.
std::vector<std::uint8_t> SourceTone() {
    constexpr std::size_t kToneBytes = 16384;
    constexpr std::int16_t kAmplitude = 5794;
    std::vector<std::uint8_t> tone(kToneBytes);
    const WireWriter field(tone);
    // Steps by the two bytes of a sample, so the buffer holds 8192 equal samples.
    for (std::size_t offset = 0; offset < tone.size(); offset += sizeof kAmplitude) field(offset, kAmplitude);
    return tone;
}

Status StartSweep(DeviceCore& core, SigState& source, Bytes record) {
    std::ignore = Bus_SetTxTimeout(core.bus);
    VEXO_TRY(SendTxInstruction_VNA(core.bus, Device_StopVNA, record));
    VEXO_TRY(SendTxInstruction_VNA(core.bus, Device_ConfigureVNA, record));
    VEXO_TRY(PrepareForStart(core));
    // The tone goes out after the preparation and before the start. It uses the generator's stored
    // frame settings and advances the source's word counter. Its status is dropped, so the start
    // is attempted even if the tone was not sent.
    std::ignore = SIG_SendIQStream(core.bus, source, SourceTone());
    VEXO_TRY(SendTxInstruction_VNA(core.bus, Device_StartVNA, record));
    return ConfirmStart(core);
}

}  // namespace

Status VNA_Configuration(DeviceCore& core, SigState& source, VnaState& analyser, const VNA_Profile& wanted) {
    // NaN is looked for before the clamping, because comparisons with NaN are false and limits may
    // not catch it.
    if (HasNaN(wanted)) return RC_InvalidConfiguration;
    const VNA_Profile profile = VNA_ClampProfile(wanted);
    const VNA_Info sweep = DescribeSweep(profile);
    if (!Fits(profile, sweep)) return RC_InvalidConfiguration;

    const VnaHardwareConfig record = VNA_BuildHardwareConfig(profile);
    // Filling the meter is what makes Configured() true.
    analyser.meter.emplace(sweep.SamplesPerPoint);
    analyser.profile = profile;
    analyser.sweep = sweep;
    analyser.instrument_points = InstrumentGrid(profile).Points();
    // Both arrays are reset to the new number of points, which discards whatever was read of an
    // earlier sweep.
    analyser.arrived.assign(sweep.Points, false);
    analyser.raw_sweep.assign(sweep.Points, {});
    analyser.correction.NoteGrid(sweep);
    analyser.correcting = true;

    // The format depends on the record's sizes, and is in place before the instrument is told to
    // start.
    core.bus.format = FormatOf(record);
    const Status status = StartSweep(core, source, Encode(record));
    analyser.profile.SyncMode = StatusWord(core.state).Synchronised();
    return FailAs(status, RC_BusTransferFailed);
}

}  // namespace vexo
