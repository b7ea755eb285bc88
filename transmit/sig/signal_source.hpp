// The transmitter. The two generators and the network analyser all go through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/calibration/tx_levels.hpp"
#include "core/device/device_core.hpp"
#include "transmit/sig/stream_frame.hpp"
#include "transmit/sig/tx_hardware_config.hpp"
#include "vexo/sig.h"

namespace vexo {

inline constexpr std::size_t kMaxTransferBytes = INT32_MAX;

struct SigState {
    TxlCalData levels = BuiltInTxLevels();

    // Of the last configuration.
    SIG_Profile profile{};
    std::uint32_t points = 0;
    TxHardwareConfig record{};
    SigStreamFrame frame;

    // The address in the waveform memory that the next transfer begins at.
    std::uint32_t word_counter = 0;
};

// The other framing flag: whether the download address counts a frame's header and tail along with the
// samples, and a waveform file goes in frames. It reads the stored profile, which VSG_UpdatePrivateParam
// changes at once and where any value but 0 counts, so it may differ from the frame's `wraps_samples`.
inline bool CountsFrames(const SigState& source) {
    return source.profile.Framing != 0;
}

// Selectors H, J and K are 0.
SIG_Profile DefaultSigProfile(const DeviceCore& core);

void SIG_ProfileDeInit(const DeviceCore& core, SIG_Profile& profile);

// Leaves what it applied in `source`, even if the instrument did not take it.
[[nodiscard]] Status SIG_Configuration(DeviceCore& core, SigState& source, const SIG_Profile& wanted);

// Whether a configuration that gave this status has anything to report.
constexpr bool WasApplied(Status configuration) {
    return configuration != RC_InvalidConfiguration;
}

[[nodiscard]] Status SIG_SendIQStream(Bus& bus, SigState& source, Bytes data);

void SIG_UpdateHeaderTailSize(SigState& source, std::uint32_t& header_bytes, std::uint32_t& tail_bytes);

// With the record of the last configuration.
[[nodiscard]] Status Instruct(Bus& bus, const SigState& source, InstructionCode code);

}  // namespace vexo
