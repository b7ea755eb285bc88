// The numbers that host and instrument agree on, whichever link carries them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexo::sim {

inline constexpr std::size_t kRxRecordBytes = 184;
inline constexpr std::size_t kTxRecordBytes = 192;
inline constexpr std::size_t kVnaRecordBytes = 152;
inline constexpr std::size_t kRegisterReplyBytes = 100;
inline constexpr std::size_t kLevelFrameBytes = 200;

// Fields of the receiver record that the protocol itself depends on.
inline constexpr std::size_t kOutputKindOffset = 15;
inline constexpr std::size_t kBytesPerReadOffset = 128;

enum Instruction : std::uint8_t {
    kConfigureRx = 2,
    kRxBusTriggerStart = 5,
    kRxBusTriggerStop = 6,
    kStopRx = 7,
    kStartRx = 8,
    kQueryRegisters = 9,
    kResetRx = 11,
    kGainStrategyTable = 13,
    kFrequencyStrategyTable = 14,
    kStopTx = 17,
    kStartTx = 18,
    kConfigureTx = 19,
    kStopVna = 20,
    kStartVna = 21,
    kConfigureVna = 22,
    kLevelTable = 23,
    kMultiDeviceRun = 24,
    kTxBusTriggerStart = 25,
    kTxBusTriggerStop = 26,
    kDownloadAddress = 27,
    kMaskTriggerRun = 29,
    kMaskTriggerStop = 30,
    kIqCheckMode = 31,
    kFanState = 32,
    kSyncTimer = 33,
    kGnssAntennaState = 34,
    kDocxoWorkMode = 35,
    kWindowTable = 235,
    kMaskTable = 236,
    kFirstFlatnessTable = 241,
    kPowerState = 247,  // in the midst of the flatness tables
    kLastFlatnessTable = 252,
};

enum Register : std::uint8_t {
    kStatusRegister = 5,
    kUidExtensionRegister = 42,
    kSatelliteDateBRegister = 71,
    kDeviceInfoRegister = 137,
    kDeviceStateRegister = 149,
    kSatelliteDateARegister = 175,
    kDownloadAddressRegister = 226,
};

constexpr bool IsTxInstruction(std::uint8_t code) {
    return (code >= kStopTx && code <= kConfigureTx) ||
           (code >= kTxBusTriggerStart && code <= kDownloadAddress);
}

constexpr bool IsVnaInstruction(std::uint8_t code) {
    return code >= kStopVna && code <= kConfigureVna;
}

constexpr std::size_t RecordBytes(std::uint8_t code) {
    if (IsVnaInstruction(code)) return kVnaRecordBytes;
    return IsTxInstruction(code) ? kTxRecordBytes : kRxRecordBytes;
}

// The settings. Every other instruction goes with a parameter of 0.
constexpr bool TakesParameter(std::uint8_t code) {
    return code == kPowerState || code == kFanState || code == kGnssAntennaState || code == kDocxoWorkMode ||
           code == kIqCheckMode;
}

constexpr bool IsStrategyTable(std::uint8_t code) {
    return code == kGainStrategyTable || code == kFrequencyStrategyTable;
}

constexpr bool IsFlatnessTable(std::uint8_t code) {
    return code >= kFirstFlatnessTable && code <= kLastFlatnessTable && code != kPowerState;
}

// The tables that travel in blocks of 96 bytes.
constexpr bool IsBlockTable(std::uint8_t code) {
    return code == kWindowTable || code == kMaskTable || IsFlatnessTable(code);
}

// Zero for a table of any length.
constexpr std::size_t TableBytes(std::uint8_t code) {
    if (code == kGainStrategyTable) return 1884;
    if (code == kFrequencyStrategyTable) return 1072;
    return IsFlatnessTable(code) ? 6144 : 0;
}

}  // namespace vexo::sim
