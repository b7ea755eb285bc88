#include <algorithm>
#include <cmath>
#include <utility>

#include "core/device/receiver_control.hpp"
#include "dsp/samples.hpp"
#include "receive/iqs/iq_stream.hpp"
#include "receive/stream/packet_plan.hpp"

namespace vexo {
namespace {

// Where a read puts what it delivers. The readers keep these in different records.
struct BlockOutputs {
    void*& samples;
    float& scale;
    TriggerInfo& trigger;
    float& peak_level_dbm;
    std::uint32_t& peak_index;
};

BlockOutputs OutputsIn(IQStream& stream) {
    return {stream.IQSampleData, stream.SampleScale, stream.TriggerInfo, stream.PeakPower, stream.PeakIndex};
}

// A block of zeros has a peak of 0, which is taken as 1 so that its level has a logarithm.
double PeakRawPower(const IqBlock& block) {
    const double peak = block.peak == 0 ? 1.0 : block.peak;
    return block.sample_format == IQDataFormat_Int32 ? peak * 0x1p31 : peak;
}

// The rate and the sizes of a block, as its packet tells them: the acquisition's samples by its count, and
// its own by its length. The last packet of a counted acquisition of several is as short as what is left.
Status DescribeBlock(const Packet& packet, IQS_StreamInfo& info) {
    const IqBlock& block = packet.info.iq;
    const std::uint32_t pair_bytes = BytesPerIqPair(block.sample_format);
    const auto room_bytes = static_cast<std::uint32_t>(packet.body.size());
    if (room_bytes < pair_bytes && block.sample_count != 0) return RC_PacketMismatch;

    SetSampleRate(packet.info.state.ClockTerm1 >> 1, info);
    SetCounts(SplitIntoPackets(block.sample_count, pair_bytes, std::max(room_bytes, pair_bytes)), info);
    return RC_Ok;
}

// Whether the packet brings, in its format, the block that the configuration in force announced.
// `described` is what DescribeBlock made of it, whose SamplesPerPacket are the samples that it brings.
bool BringsPlannedBlock(const Packet& packet, const IqsState& state, const IQS_StreamInfo& described) {
    const IqBlock& block = packet.info.iq;
    const IQS_StreamInfo& planned = state.info;
    // The packet counts the samples of its acquisition: the configured total, or one packet's in a stream.
    const std::uint64_t acquisition =
        state.profile.TriggerMode == TriggerMode_Continuous ? planned.SamplesPerPacket : planned.TotalSamples;
    return block.sample_format == state.profile.DataFormat && block.sample_count == acquisition &&
           IsPlannedPacket(described.SamplesPerPacket, planned.PacketCount, planned.TotalSamples,
                           planned.SamplesPerPacket);
}

Status ReadVirtualBlock(IqsState& state, const BlockOutputs& out, IQS_StreamInfo& info) {
    out.samples = state.virtual_source.IQS_GenerateVirtualIQ(state.profile).data();
    out.scale = 1;
    out.trigger = {};
    out.peak_level_dbm = 0;
    out.peak_index = 0;
    info = state.info;
    return RC_Ok;
}

// The instrument's information and state become the packet's. With RC_Ok its status word shows no fault,
// and `info` has the rates and counts of its block.
Status AdoptIqPacket(DeviceCore& core, const Packet& packet, IQS_StreamInfo& info) {
    core.info = packet.info.device;
    core.state = packet.info.state;
    VEXO_TRY(StatusWord(core.state).Fault());
    return DescribeBlock(packet, info);
}

bool IsIqPacket(const DeviceCore& core, const Packet& packet) {
    return IsOwnPacket(core, packet) && packet.info.type == PacketType::kIqStream;
}

// With RC_Ok and RC_OverRange all is delivered, and `info` has the rates and counts of the block.
Status IQS_ReadStreamPacket(DeviceCore& core, IqsState& state, const BlockOutputs& out,
                            IQS_StreamInfo& info) {
    if (core.bus.IsVirtual()) return ReadVirtualBlock(state, out, info);

    Packet packet;
    VEXO_TRY(Bus_ReadDataPacket(core.bus, packet));
    core.last_packet = packet.info;
    out.samples = packet.body.data();
    if (!IsIqPacket(core, packet) || !IsTunedWithinReach(core, packet)) return RC_PacketMismatch;
    VEXO_TRY(AdoptIqPacket(core, packet, info));
    if (!BringsPlannedBlock(packet, state, info)) return RC_PacketMismatch;

    const IqBlock& block = packet.info.iq;
    const GainCodeWord gain(core.state);
    // A calibration that is far off at this frequency can leave no scale.
    const float scale =
        state.scale.Update(core, gain.IfGainRow(), gain.IfGainColumn(), FormatFactor(block.sample_format));
    if (!IsUsableScale(scale)) return RC_PacketMismatch;
    out.scale = scale;
    out.trigger = packet.info.trigger;
    out.peak_level_dbm = static_cast<float>(LevelDbm(PeakRawPower(block), out.scale));
    out.peak_index = block.peak_index;
    return PacketStatus(core.state);
}

// The library's own procedures only ask whether the instrument sends a block, as it does in its check mode,
// and read nothing of it: a block of another size, format or tuning answers that too.
Status TakeAnyIqBlock(DeviceCore& core) {
    Packet packet;
    VEXO_TRY(ReadOwnPacket(core, packet));
    if (packet.info.type != PacketType::kIqStream) return RC_PacketMismatch;
    IQS_StreamInfo info{};
    VEXO_TRY(AdoptIqPacket(core, packet, info));
    return PacketStatus(core.state);
}

}  // namespace

std::uint32_t BytesCopiedOfBlock(std::uint32_t samples, std::uint32_t block_bytes) {
    constexpr std::uint64_t kCopiedPerSample = 4;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(kCopiedPerSample * samples, block_bytes));
}

bool ReceivesIqBlock(DeviceCore& core, IqsState& state) {
    if (core.bus.IsVirtual()) {
        IQStream stream{};
        return ReadVirtualBlock(state, OutputsIn(stream), stream.StreamInfo) == RC_Ok;
    }
    return TakeAnyIqBlock(core) == RC_Ok;
}

Status IQS_GetIQStream_PM1(DeviceCore& core, IqsState& state, IQStream& stream) {
    if (!state.configured) return RC_InvalidConfiguration;
    if (std::exchange(state.changed, false) || stream.Profile.CenterFreq != state.profile.CenterFreq) {
        stream.Profile = state.profile;
        stream.StreamInfo = state.info;
    }
    IQS_StreamInfo info = stream.StreamInfo;
    VEXO_TRY(IQS_ReadStreamPacket(core, state, OutputsIn(stream), info));
    stream.StreamInfo = info;
    stream.DeviceInfo = core.info;
    stream.DeviceState = core.state;
    return RC_Ok;
}

Status IQS_GetIQStream(DeviceCore& core, IqsState& state, void*& samples, float& scale, TriggerInfo& trigger,
                       MeasAuxInfo& aux) {
    if (!state.configured) return RC_InvalidConfiguration;
    IQS_StreamInfo info{};
    VEXO_TRY(
        IQS_ReadStreamPacket(core, state, {samples, scale, trigger, aux.PeakLevel, aux.PeakIndex}, info));
    DescribePacket(core.last_packet, aux);
    return RC_Ok;
}

Status IQS_GetIQStream_Data(DeviceCore& core, IqsState& state, void* samples) {
    if (!state.host_block_bytes) return RC_InvalidConfiguration;
    IQStream stream{};
    const Status status = IQS_ReadStreamPacket(core, state, OutputsIn(stream), stream.StreamInfo);
    if (!IsOkOrOverRange(status)) return status;

    const IQS_StreamInfo& block = stream.StreamInfo;
    const std::uint32_t wanted = BytesCopiedOfBlock(block.SamplesPerPacket, block.BytesPerPacket);
    // The virtual source makes no int8 samples. A host that asked for them gets as much as it has room for.
    const std::uint32_t bytes = std::min(wanted, *state.host_block_bytes);
    if (bytes < wanted && !core.bus.IsVirtual()) return RC_PacketMismatch;
    std::copy_n(static_cast<const std::uint8_t*>(stream.IQSampleData), bytes,
                static_cast<std::uint8_t*>(samples));
    return status;
}

}  // namespace vexo
