/*
 * Translates a clamped profile into the 192-byte record that accompanies transmitter instructions.
 * SIG_BuildHardwareConfig converts units, looks up codes by mode and sub-mode, and turns sample
 * addresses into memory words; Encode then puts the fields at their fixed byte offsets. Nothing is
 * kept between calls, so the record follows entirely from the profile, the level codes and the
 * transmitter's traits.
 */
#include "transmit/sig/tx_hardware_config.hpp"

#include "support/wire.hpp"

namespace vexo {
namespace {

// A row for each mode, a column for each sub-mode.
using CodeTable = std::array<std::array<std::uint8_t, 3>, 9>;
// Both tables are read through at(), so a mode above 8 or a sub-mode above 2 throws
// std::out_of_range instead of reading past the table.
constexpr CodeTable kPathCodes{{{0, 0, 0},
                                {6, 6, 6},
                                {1, 7, 12},
                                {1, 7, 12},
                                {2, 8, 13},
                                {3, 9, 14},
                                {4, 10, 14},
                                {5, 9, 16},
                                {6, 6, 6}}};
// It is indexed by the same mode and sub-mode as kPathCodes, so a new mode needs a row in both
// tables.
constexpr CodeTable kSweepCodes{
    {{0, 0, 0}, {1, 6, 6}, {2, 7, 7}, {3, 8, 8}, {1, 6, 6}, {1, 6, 6}, {4, 9, 9}, {3, 8, 8}, {1, 1, 1}}};

// Profile addresses count samples while the record's count memory words. Start and end addresses
// both divide by this number, which keeps them in the same unit.
std::uint32_t SamplesPerWord(const TransmitterTraits& transmitter) {
    return transmitter.wideband ? 8 : 2;
}

// The memory is read in blocks, and a range ends with the first word of its last one.
std::uint32_t EndWord(std::uint32_t last_sample, const TransmitterTraits& transmitter) {
    constexpr std::uint32_t kWordsPerBlock = 64;
    // The last sample is inclusive, hence the + 1. At 2 samples a word, last sample 999 gives 500
    // words, which take 8 blocks, so the range ends at (8 - 1) * 64 = 448. Last sample 0 gives
    // word 0.
    const std::uint32_t words = DivideRoundingUp(last_sample + 1, SamplesPerWord(transmitter));
    return (DivideRoundingUp(words, kWordsPerBlock) - 1) * kWordsPerBlock;
}

// Modes other than carrier and stream share class 0. The record's play_mode byte goes out beside
// the class and carries the mode itself.
std::uint8_t PlayClass(std::uint32_t play_mode) {
    if (play_mode == SIG_PlayMode_Carrier) return 2;
    return play_mode == SIG_PlayMode_Stream ? 1 : 0;
}

// Fixed point with eight fraction bits: a factor of 1.0 becomes 256 and 1.5 becomes 384.
std::uint16_t GainWord(double factor) {
    return Truncate<std::uint16_t>(factor * 256);
}

// The halves are added, so a negative low one borrows from the high one.
std::uint32_t OffsetWord(std::int16_t high, std::int16_t low) {
    // High 1 and low -1 give 0x00010000 + 0xFFFFFFFF, which wraps to 0x0000FFFF. Joining the
    // halves with a bitwise or would give 0xFFFFFFFF instead.
    return (static_cast<std::uint32_t>(high) << 16) + static_cast<std::uint32_t>(low);
}

// Higher bits are dropped without an error, so 256 becomes 0. A value has to fit a byte to arrive
// unchanged.
std::uint8_t LowByte(std::integral auto value) {
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::array<std::uint8_t, 192> Encode(const TxHardwareConfig& record) {
    // Bytes that no field below covers, such as 0x00 to 0x0B and 0x2A to 0x2F, go out as zeros.
    std::array<std::uint8_t, 192> bytes{};
    const WireWriter field(bytes);
    field(0x0C, record.dwell_us);
    field(0x11, record.path_code);
    // The attenuator codes have the three bytes from 0x12 to 0x14 before the switches begin at
    // 0x15.
    field(0x12, record.level_codes.attenuators);
    field(0x15, record.level_codes.switches);
    field(0x18, record.level_dbm);
    field(0x1C, record.level_start_dbm);
    field(0x20, record.level_stop_dbm);
    field(0x24, record.level_step_db);
    field(0x28, record.sweep_code);
    field(0x29, record.built);
    // The four frequencies are doubles, which is why their offsets are eight bytes apart. A change
    // of a field's type in TxHardwareConfig has to be checked against the offset that follows it
    // here.
    field(0x30, record.cw_hz);
    field(0x38, record.start_hz);
    field(0x40, record.stop_hz);
    field(0x48, record.step_hz);
    field(0x50, record.selector_l);
    field(0x5C, record.selector_m);
    field(0x5E, record.gain_i);
    field(0x60, record.gain_q);
    field(0x62, record.word_e);
    field(0x64, record.word_f);
    field(0x68, record.play_class);
    // The same flag also goes to 0x29, so the two copies in the record agree.
    field(0x69, record.built);
    field(0x6A, record.play_param_p1);
    field(0x6B, record.play_mode);
    field(0x6C, record.count_g);
    field(0x70, record.offset_word);
    field(0x74, record.play_param_p2);
    field(0x78, record.repeat_count);
    field(0x7C, record.play_param_p3);
    field(0x80, record.play_param_p4);
    field(0x84, record.selector_h);
    field(0x85, record.selector_j);
    field(0x87, record.selector_k);
    field(0x90, record.level_cap_selector);
    field(0x91, record.sync_mode);
    field(0x98, record.ref_clock_millihertz);
    field(0xA0, record.sample_clock_hz);
    // The four memory addresses are in words, already converted by AddressWord and EndWord, not in
    // the profile's samples.
    field(0xA8, record.download_start_word);
    field(0xAC, record.download_end_word);
    field(0xB0, record.play_start_word);
    field(0xB4, record.play_end_word);
    field(0xB8, record.framing);
    field(0xB9, record.configuration_only);
    field(0xBA, record.sample_width_bits);
    field(0xBC, record.not_streaming);
    return bytes;
}

TxHardwareConfig SIG_BuildHardwareConfig(const SIG_Profile& profile, const LevelCodes& level_codes,
                                         const TransmitterTraits& transmitter) {
    // Designated initialisers have to follow the declaration order of TxHardwareConfig, while the
    // order on the wire is set by Encode alone. Dwell time is multiplied by 1000 to give
    // microseconds, so 1.5 becomes 1500, and the reference clock likewise to give millihertz. The
    // profile's sample clock counts on a wideband transmitter; otherwise the fixed 100 MHz is
    // sent.
    return {
        .dwell_us = Truncate<std::uint32_t>(profile.DwellTime * 1000),
        .path_code = kPathCodes.at(profile.Mode).at(profile.SubMode),
        .level_codes = level_codes,
        .level_dbm = static_cast<float>(profile.OutputLevel),
        .level_start_dbm = static_cast<float>(profile.LevelSweepStart),
        .level_stop_dbm = static_cast<float>(profile.LevelSweepStop),
        .level_step_db = static_cast<float>(profile.LevelSweepStep),
        .sweep_code = kSweepCodes.at(profile.Mode).at(profile.SubMode),
        .cw_hz = profile.CWFreq,
        .start_hz = profile.SweepStartFreq,
        .stop_hz = profile.SweepStopFreq,
        .step_hz = profile.SweepStepFreq,
        .gain_i = GainWord(profile.GainFactorI),
        .gain_q = GainWord(profile.GainFactorQ),
        .word_e = profile.WordE,
        .word_f = profile.WordF,
        .count_g = static_cast<std::uint32_t>(Truncate<std::int64_t>(profile.CountG)),
        .offset_word = OffsetWord(profile.OffsetHigh, profile.OffsetLow),
        .play_class = PlayClass(profile.PlayMode),
        .play_mode = LowByte(profile.PlayMode),
        .not_streaming = profile.PlayMode != SIG_PlayMode_Stream,
        .play_param_p1 = LowByte(profile.PlayParamP1),
        .play_param_p2 = profile.PlayParamP2,
        .play_param_p3 = profile.PlayParamP3,
        .play_param_p4 = profile.PlayParamP4,
        .repeat_count = profile.RepeatCount,
        .selector_h = LowByte(profile.SelectorH),
        .selector_j = LowByte(profile.SelectorJ),
        .selector_k = LowByte(profile.SelectorK),
        .selector_l = LowByte(profile.SelectorL),
        .selector_m = LowByte(profile.SelectorM),
        .level_cap_selector = LowByte(profile.LevelCapSelector),
        .sync_mode = LowByte(profile.SyncMode),
        .ref_clock_millihertz = Truncate<std::uint64_t>(profile.RefClockFreq * 1000),
        .sample_clock_hz =
            Truncate<std::uint64_t>(transmitter.wideband ? profile.SampleClock : kFixedSampleClockHz),
        .download_start_word = AddressWord(profile.DownloadStartAddress, transmitter),
        .download_end_word = EndWord(profile.DownloadEndAddress, transmitter),
        .play_start_word = AddressWord(profile.PlayStartAddress, transmitter),
        .play_end_word = EndWord(profile.PlayEndAddress, transmitter),
        .framing = LowByte(profile.Framing),
        .configuration_only = LowByte(profile.ConfigurationOnly),
        .sample_width_bits = Truncate<std::uint16_t>(profile.SampleWidth),
        .built = 1,
    };
}

// Rounds down to the word that contains the sample: sample 17 is in word 8 at 2 samples a word,
// and in word 2 at 8 samples a word.
std::uint32_t AddressWord(std::uint32_t sample_address, const TransmitterTraits& transmitter) {
    return sample_address / SamplesPerWord(transmitter);
}

}  // namespace vexo
