/*
 * Applies an IQ stream profile to a virtual source or to an instrument, and records in IqsState
 * what was applied. Every configuring entry point ends in Configure, which checks the request and
 * chooses the path by the bus. What the caller learns goes out through the references in Report,
 * so one routine serves both the host's calls and internal ones.
 */
#include "receive/stream/configuration.hpp"

#include "dsp/samples.hpp"
#include "receive/iqs/iq_stream.hpp"
#include "receive/stream/profile.hpp"
#include "support/clock.hpp"

namespace vexo {
namespace {

constexpr std::chrono::milliseconds kSettlingTime{60};

// Generic in both types, so one list serves copies from either kind of profile to the other. A
// field missing here and in CopySharedEzFields is not carried over.
constexpr auto kCopyEzFields = [](const auto& from, auto& to) {
    CopySharedEzFields(from, to);
    to.SampleCount = from.SampleCount;
    to.DataFormat = from.DataFormat;
    to.IFGainRow = from.IFGainRow;
    to.NativeSampleRate = from.NativeSampleRate;
    to.Spare2 = from.Spare2;
};

void KeepApplied(const IQS_Profile& profile, const IQS_StreamInfo& info, IqsState& state) {
    state.profile = profile;
    state.info = info;
    state.configured = state.changed = true;
}

// Where a configuration puts what it tells its caller.
struct Report {
    IQS_Profile& profile;
    IQS_StreamInfo& info;
    std::optional<std::uint32_t>& block_bytes;  // the room that the caller keeps for a copy of a block
};

Status ConfigureVirtualSource(IqsState& state, const IQS_Profile& in, const Report& out) {
    if (in.SampleCount > VirtualIqSource::kMaxSamples) return RC_InvalidConfiguration;
    IQS_Profile profile = in;
    // A format past the last known one falls back on the one in the state.
    if (in.DataFormat > IQDataFormat_Int32) profile.DataFormat = state.profile.DataFormat;

    IQS_StreamInfo block{};
    // A decimation of 0 counts as 1, which also avoids a division by zero.
    SetSampleRate(in.NativeSampleRate / std::max(in.Decimation, 1U), block);
    SetCounts(SplitIntoPackets(in.SampleCount, BytesPerIqPair(profile.DataFormat), UINT32_MAX), block);
    KeepApplied(profile, block, state);
    // A host learns only the count, and goes by the format that it asked for.
    out.info.SamplesPerPacket = block.SamplesPerPacket;
    out.block_bytes =
        BytesCopiedOfBlock(block.SamplesPerPacket, block.SamplesPerPacket * BytesPerIqPair(in.DataFormat));
    return RC_Ok;
}

Status ConfigureInstrument(DeviceCore& core, IqsState& state, const IQS_Profile& in, const Report& out) {
    VEXO_TRY(BeginSampledConfiguration(core.bus, in.TriggerMode, in.SampleCount));
    IQS_Profile profile = ResolveProfile(core, in, IQS_ClampProfile);

    IQS_StreamInfo& info = out.info;
    VEXO_TRY(IQS_BuildHardwareConfig(core, profile, core.rx_config, info));
    const std::uint32_t block_bytes = BytesCopiedOfBlock(info.SamplesPerPacket, info.BytesPerPacket);
    // Until the start succeeds, the smaller room stands, so a failure below never leaves a larger
    // one than before. Going from 4,000 to 8,000 bytes keeps 4,000 until the callback sets 8,000;
    // going the other way drops to 4,000 at once.
    if (out.block_bytes) out.block_bytes = std::min(*out.block_bytes, block_bytes);
    core.amplitude = {};
    // A read must be able to outlast one packet: a BusTimeout of 1,000 ms with packets of 2,500 ms
    // becomes 2,500.
    const std::uint32_t packet_ms = PacketMilliseconds(core.rx_config, info.SamplesPerPacket);
    VEXO_TRY(
        PrepareStreamReads(core, in.TriggerMode, info.PacketCount, std::max(profile.BusTimeout, packet_ms)));

    SetSampleRate(profile.NativeSampleRate / profile.Decimation, info);
    VEXO_TRY(StartStream(core, in, profile, out.profile, [&] {
        KeepApplied(out.profile, info, state);
        out.block_bytes = block_bytes;
    }));
    if (core.traits.receiver.settles_after_iq_start) Sleep(kSettlingTime);
    return RC_Ok;
}

Status Configure(DeviceCore& core, IqsState& state, const IQS_Profile& in, const Report& out) {
    // NaN compares false with any limit and could slip through later range checks, so it is
    // refused before either path changes anything.
    if (!core.traits.receiver.fitted || HasNaN(in) || AnyNaN(in.NativeSampleRate)) {
        return RC_InvalidConfiguration;
    }
    return core.bus.IsVirtual() ? ConfigureVirtualSource(state, in, out)
                                : ConfigureInstrument(core, state, in, out);
}

}  // namespace

void IQS_EZProfileDeInit(const DeviceCore& core, IQS_EZProfile& profile) {
    IQS_Profile defaults;
    IQS_ProfileDeInit(core, defaults);
    kCopyEzFields(defaults, profile);
}

Status ConfigureIqStream(DeviceCore& core, IqsState& state, const IQS_Profile& profile) {
    IQS_Profile applied{};
    IQS_StreamInfo info{};
    // A local stands in for the state's host_block_bytes, so an internal configuration leaves the
    // room promised to the host as it was.
    std::optional<std::uint32_t> block_bytes;
    return Configure(core, state, profile, {applied, info, block_bytes});
}

Status IQS_Configuration(DeviceCore& core, IqsState& state, const IQS_Profile& in, IQS_Profile& out,
                         IQS_StreamInfo& info) {
    return Configure(core, state, in, {out, info, state.host_block_bytes});
}

Status IQS_EZConfiguration(DeviceCore& core, IqsState& state, const IQS_EZProfile& in, IQS_EZProfile& out,
                           IQS_StreamInfo& info) {
    IQS_Profile defaults;
    IQS_ProfileDeInit(core, defaults);
    return ConfigureFromEzProfile(defaults, in, out, kCopyEzFields, [&](const auto& request, auto& applied) {
        return IQS_Configuration(core, state, request, applied, info);
    });
}

}  // namespace vexo
