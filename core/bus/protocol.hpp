// What the library can tell an instrument and ask it, on any link.
#pragma once

#include <array>
#include <cstdint>

#include "support/wire.hpp"
#include "vexo/common.h"

namespace vexo {

// The numbers are fixed codes of one byte each, so an entry can be added but not renumbered.
enum class InstructionCode : std::uint8_t {
    Device_ConfigureRx = 2,
    Device_RxBusTriggerStart = 5,
    Device_RxBusTriggerStop = 6,
    // Stop comes before start here, as in the Tx and VNA pairs, while the bus trigger pairs have
    // start first.
    Device_StopRx = 7,
    Device_StartRx = 8,
    Device_QueryRegisters = 9,
    Device_ResetRxConfiguration = 11,
    Device_EnterMCUBootloader = 12,
    Device_UpdateRxGainStrategy = 13,
    Device_UpdateRxFreqStrategy = 14,
    Device_StopTx = 17,
    Device_StartTx = 18,
    Device_ConfigureTx = 19,
    Device_StopVNA = 20,
    Device_StartVNA = 21,
    Device_ConfigureVNA = 22,
    Device_UpdateTxLevelCalibration = 23,
    Device_MultiDeviceRun = 24,
    Device_TxBusTriggerStart = 25,
    Device_TxBusTriggerStop = 26,
    Device_UpdateDownloadAddress = 27,
    Device_SpectrumMaskTriggerRun = 29,
    Device_SpectrumMaskTriggerStop = 30,
    Device_UpdateIQCheckMode = 31,
    Device_UpdateFanState = 32,
    Device_SyncTimer = 33,
    Device_UpdateGNSSAntennaState = 34,
    Device_UpdateDOCXOWorkMode = 35,
    Device_UpdateWindowCoefficients = 235,
    Device_UpdateSpectrumMask = 236,
    Device_UpdateIFCalTableA0 = 241,
    Device_UpdateIFCalTableA1 = 242,
    Device_UpdateIFCalTableA2 = 243,
    Device_UpdateIFCalTableB0 = 244,
    Device_UpdateIFCalTableB1 = 245,
    Device_UpdateIFCalTableC = 246,
    Device_UpdateSysPowerState = 247,
    // The A tables are not numbered in one run: A0 to A2 are 241 to 243, A3 to A7 are 248 to 252.
    // A code cannot be had by adding an index to A0, since 241 + 3 is table B0.
    Device_UpdateIFCalTableA3 = 248,
    Device_UpdateIFCalTableA4 = 249,
    Device_UpdateIFCalTableA5 = 250,
    Device_UpdateIFCalTableA6 = 251,
    Device_UpdateIFCalTableA7 = 252,
    Device_FPGAUpdateData = 254,
    Device_FPGAUpdateCommand = 255,
};

// Parameters of Device_UpdateSysPowerState.
inline constexpr std::uint16_t kPowerOff = 0;
inline constexpr std::uint16_t kPowerOn = 1;

// A register, and how many 16-bit words to ask of it.
struct QueryRegister {
    std::uint8_t number;
    std::uint8_t words;
};

inline constexpr QueryRegister Reg_Status{5, 1};
// Two words are the four bytes that DecodeUidExtension reads. The satellite date registers are as
// long, one SatDateHalf each.
inline constexpr QueryRegister Reg_UIDExtension{42, 2};
// The two date halves are far apart, at 71 and 175, so one short query cannot fetch both.
inline constexpr QueryRegister Reg_GNSSSatDateB{71, 2};
inline constexpr QueryRegister Reg_DeviceInfo{137, 12};
// Starts where Reg_DeviceInfo ends: 137 + 12 = 149.
inline constexpr QueryRegister Reg_DeviceState{149, 32};
// The same start as Reg_DeviceState with one word more, so DecodeDeviceState's offsets hold for
// both.
inline constexpr QueryRegister Reg_DeviceStateWithAltitude{149, 33};
inline constexpr QueryRegister Reg_GNSSSatDateA{175, 2};
inline constexpr QueryRegister Reg_DownloadAddress{226, 100};

using RegisterQueryReply = std::array<std::uint8_t, 100>;

struct StatusRegister {
    bool ready;  // stopped, and waiting for a start
    // Signed, so that readings below zero survive; it is passed on without scaling.
    std::int16_t temperature;
    std::uint16_t status_word;
};

struct BusInfo {
    std::uint32_t speed = 0;
    std::uint32_t version = 0;
};

// One of the two satellite-date registers. Every packet header carries both.
using SatDateHalf = std::array<std::uint8_t, 4>;

StatusRegister DecodeStatusRegister(const RegisterQueryReply& reply);
// Takes a view rather than the fixed array, so the length is up to the caller. The last field
// starts at byte 16.
DeviceInfo DecodeDeviceInfo(Bytes reply);
std::uint16_t DecodeAltitude(const RegisterQueryReply& reply);
std::uint32_t DecodeUidExtension(const RegisterQueryReply& reply);
SatDateHalf DecodeSatDateHalf(const RegisterQueryReply& reply);
std::uint32_t DecodeDownloadAddress(const RegisterQueryReply& reply);

// Leaves the two fields that only packets carry as they are.
void DecodeDeviceState(const RegisterQueryReply& reply, DeviceState& state);

}  // namespace vexo
