/*
 * Turns a wanted profile into an applied transmitter configuration, and sends samples under it.
 * SIG_Configuration holds the profile to the device's limits, builds the hardware record from it,
 * and sends that record with the stop, configure and start instructions. SigState carries the
 * result between calls: later instructions take the stored record, and the frame shape set here
 * decides how SIG_SendIQStream packs its data. A configuration therefore has to come before the
 * streaming that depends on it.
 */
#include "transmit/sig/signal_source.hpp"

#include <algorithm>
#include <tuple>

#include "core/bus/state_words.hpp"
#include "core/device/start_handshake.hpp"
#include "transmit/sig/profile.hpp"

namespace vexo {
namespace {

using enum InstructionCode;

SIG_Profile HoldToLimits(const DeviceCore& core, const SIG_Profile& wanted) {
    const double receiver_start_hz = core.calibration.freq_strategy.CoverageHz().min;
    SIG_Profile profile = SIG_ClampProfile(wanted, SigLimitsOf(core.traits, receiver_start_hz));
    // Once the receiver is configured, a profile whose level is capped may not exceed the
    // receiver's reference level: with a reference of -10 dBm, a wanted 0 dBm becomes -10 dBm.
    if (core.rx_configured && CapsLevel(profile)) {
        profile.OutputLevel = std::min(profile.OutputLevel, core.rx_ref_level_dbm);
    }
    return profile;
}

// Flag 1 goes to bit 1 and flag 0 to bit 0, so flags 1 and 0 give 2. ReportLevel takes the bits
// apart in the same order.
LevelCodes ManualCodes(const SIG_Profile& profile) {
    return {.attenuators = {profile.ManualCode0, profile.ManualCode1, profile.ManualCode2},
            .switches = static_cast<std::uint8_t>(2 * profile.ManualFlag1 + profile.ManualFlag0)};
}

void ReportLevel(const LevelSetting& level, SIG_Profile& profile) {
    profile.OutputLevel = level.achieved_dbm;
    profile.ManualCode0 = level.codes.attenuators[0];
    profile.ManualCode1 = level.codes.attenuators[1];
    profile.ManualCode2 = level.codes.attenuators[2];
    profile.ManualFlag0 = static_cast<std::uint8_t>(Bits(level.codes.switches, 0));
    profile.ManualFlag1 = static_cast<std::uint8_t>(Bits(level.codes.switches, 1));
}

// Builds the record for the state's profile, and brings that profile's level up to what is achieved.
void BuildRecord(const DeviceCore& core, SigState& source) {
    const TransmitterTraits& transmitter = core.traits.transmitter;
    SIG_Profile& profile = source.profile;
    // The caller's codes are used as they are, without a calibration lookup, so the profile keeps
    // the level it was given.
    if (profile.Mode == SIG_Mode_ManualCodes) {
        source.record = SIG_BuildHardwareConfig(profile, ManualCodes(profile), transmitter);
        return;
    }
    const LevelSetting level = SIG_LookupTxLevelCalibration(source.levels, transmitter, profile.CWFreq,
                                                            profile.OutputLevel, core.state.Temperature);
    // The record has to be built before ReportLevel overwrites the profile's level: the record
    // carries the wanted level, the profile ends with the achieved one.
    source.record = SIG_BuildHardwareConfig(profile, level.codes, transmitter);
    ReportLevel(level, profile);
}

Status SendRecord(DeviceCore& core, const SigState& source) {
    std::ignore = Bus_SetTxTimeout(core.bus);
    // A configuration-only record goes out in one instruction, without the stop, the start or the
    // start handshake.
    if (source.record.configuration_only != 0) return Instruct(core.bus, source, Device_ConfigureTx);

    VEXO_TRY(Instruct(core.bus, source, Device_StopTx));
    VEXO_TRY(Instruct(core.bus, source, Device_ConfigureTx));
    VEXO_TRY(PrepareForStart(core));
    VEXO_TRY(Instruct(core.bus, source, Device_StartTx));
    return ConfirmStart(core);
}

}  // namespace

SIG_Profile DefaultSigProfile(const DeviceCore& core) {
    return DefaultSigProfile(core.traits.transmitter, core.calibration.ref_clock_hz);
}

// The three selectors are saved from the caller's profile because the defaults would reset them to
// 0.
void SIG_ProfileDeInit(const DeviceCore& core, SIG_Profile& profile) {
    SIG_Profile defaults = DefaultSigProfile(core);
    defaults.SelectorH = profile.SelectorH;
    defaults.SelectorJ = profile.SelectorJ;
    defaults.SelectorK = profile.SelectorK;
    profile = defaults;
}

Status SIG_Configuration(DeviceCore& core, SigState& source, const SIG_Profile& wanted) {
    if (CannotBeApplied(wanted)) return RC_InvalidConfiguration;
    source.profile = HoldToLimits(core, wanted);
    source.points = SweepPoints(source.profile);
    BuildRecord(core, source);
    // This replaces the whole frame, so the header and tail sizes go back to 256 bytes. Sizes
    // given to SIG_UpdateHeaderTailSize have to be given again after a configuration.
    source.frame = {.wraps_samples = source.record.framing == 1,
                    .words_per_sample = WordsPerSample(source.record.sample_width_bits)};

    const Status status = SendRecord(core, source);
    // The record just sent carried the wanted sync mode. From here on, the record and the profile
    // hold what the device state shows, whether or not the sending succeeded.
    source.record.sync_mode = StatusWord(core.state).Synchronised();
    source.profile.SyncMode = source.record.sync_mode;
    return FailAs(status, RC_BusTransferFailed);
}

Status SIG_SendIQStream(Bus& bus, SigState& source, Bytes data) {
    // With frames counted, 1024 bytes in one-word slots and the default header and tail advance
    // the counter by 1536 / 4 = 384 words, not 256. The counter moves before the write, so a
    // failed write has moved it too.
    const std::size_t counted = CountsFrames(source) ? FrameBytes(source.frame, data.size()) : data.size();
    source.word_counter += static_cast<std::uint32_t>(counted / kWordBytes);
    if (source.frame.wraps_samples) return Bus_WriteSamples(bus, SIG_BuildStreamFrame(data, source.frame));
    return Bus_WriteSamples(bus, data);
}

// The clamped sizes go back to the caller as well: a header of 10 bytes becomes 20, and a tail of
// 4 becomes 8.
void SIG_UpdateHeaderTailSize(SigState& source, std::uint32_t& header_bytes, std::uint32_t& tail_bytes) {
    source.frame.header_bytes = header_bytes = kFrameHeaderBytes.Clamp(header_bytes);
    source.frame.tail_bytes = tail_bytes = kFrameTailBytes.Clamp(tail_bytes);
}

Status Instruct(Bus& bus, const SigState& source, InstructionCode code) {
    return SendTxInstruction(bus, code, Encode(source.record));
}

}  // namespace vexo
