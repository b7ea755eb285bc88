// The IQ stream: configuring it and reading it.
#pragma once

#include <optional>

#include "receive/iqs/profile.hpp"
#include "receive/iqs/virtual_source.hpp"
#include "receive/stream/reading.hpp"

namespace vexo {

struct IqsState {
    bool configured = false;
    IQS_Profile profile{};  // the last that was applied, as the host sees it
    IQS_StreamInfo info{};
    bool changed = false;  // since an IQStream was last given those two

    // The room that the host was told to keep for a copy of a block, as BytesCopiedOfBlock gives it. The
    // library's own measurements leave it alone.
    std::optional<std::uint32_t> host_block_bytes;

    ScaleTracker scale;
    VirtualIqSource virtual_source;
};

void IQS_EZProfileDeInit(const DeviceCore& core, IQS_EZProfile& profile);

// What IQS_GetIQStream_Data copies of a block of `samples` that takes `block_bytes`: 4 bytes a sample, the
// size of an int16 pair, whatever the format, and never more than the block holds. That is all of an int16
// or int8 block, and the first half of an int32 one.
std::uint32_t BytesCopiedOfBlock(std::uint32_t samples, std::uint32_t block_bytes);

// For the library's own measurements, of which the host learns no sizes.
[[nodiscard]] Status ConfigureIqStream(DeviceCore& core, IqsState& state, const IQS_Profile& profile);

[[nodiscard]] Status IQS_Configuration(DeviceCore& core, IqsState& state, const IQS_Profile& in,
                                       IQS_Profile& out, IQS_StreamInfo& info);
[[nodiscard]] Status IQS_EZConfiguration(DeviceCore& core, IqsState& state, const IQS_EZProfile& in,
                                         IQS_EZProfile& out, IQS_StreamInfo& info);

// Whether a block of this instrument's comes with a clean status, whatever its size, format or tuning. It
// asks the link even if the configuration before it failed.
bool ReceivesIqBlock(DeviceCore& core, IqsState& state);

[[nodiscard]] Status IQS_GetIQStream_PM1(DeviceCore& core, IqsState& state, IQStream& stream);
[[nodiscard]] Status IQS_GetIQStream(DeviceCore& core, IqsState& state, void*& samples, float& scale,
                                     TriggerInfo& trigger, MeasAuxInfo& aux);
[[nodiscard]] Status IQS_GetIQStream_Data(DeviceCore& core, IqsState& state, void* samples);

}  // namespace vexo
