/*
 * Prepares an IQ stream's profile in three steps: defaults, clamping to what the receiver can do,
 * and translation into the hardware record. The last step also writes back to the profile what the
 * record really holds, and plans the packets. The gain code and the counts go to the host's stream
 * information.
 */
#include "receive/iqs/profile.hpp"

#include "dsp/samples.hpp"
#include "receive/stream/profile.hpp"
#include "receive/stream/record.hpp"

namespace vexo {

void IQS_ProfileDeInit(const DeviceCore& core, IQS_Profile& profile) {
    SetStreamDefaults(core, profile);
    profile.SampleCount = kDefaultSampleCount;
    profile.NativeSampleRate = static_cast<double>(core.HalfAdcRateHz());
}

void IQS_ClampProfile(const DeviceCore& core, IQS_Profile& profile) {
    // The upper bound leaves room to multiply the count by the 8 bytes of an int32 pair without
    // overflowing 64 bits.
    constexpr Range<std::uint64_t> kSampleCount{kMinSampleCount, UINT64_MAX / 10};
    const ReceiverTraits& receiver = core.traits.receiver;
    // Comes before the general clamp, so that the instrument's own limits have the last word on
    // decimation.
    if (profile.DataFormat == IQDataFormat_Int32) profile.Decimation = std::max(profile.Decimation, 2U);
    ClampStreamFields(profile, core.limits);
    ClampUnsignedSelector(profile.DataFormat, {IQDataFormat_Int16, IQDataFormat_Int8});
    ClampSelector(profile.Spare2, {0, receiver.max_spare2});
    profile.SampleCount = kSampleCount.Clamp(profile.SampleCount);
    profile.NativeSampleRate = receiver.native_sample_rate_hz.Clamp(profile.NativeSampleRate);
}

Status IQS_BuildHardwareConfig(const DeviceCore& core, IQS_Profile& profile, RxHardwareConfig& record,
                               IQS_StreamInfo& info) {
    VEXO_TRY(WriteStreamFields(core.calibration, OutputKind::kIqStream, profile, record, info.GainCode));
    record.adc_clock_hz = Truncate<std::int64_t>(2 * profile.NativeSampleRate);
    record.Store(IqStreamSettings{.data_format = static_cast<std::uint8_t>(profile.DataFormat),
                                  .correction = IqCorrectionOf(core.calibration, profile)});

    // The instrument sends whole 32-bit words.
    if (profile.DataFormat == IQDataFormat_Int8) profile.SampleCount -= profile.SampleCount % 2;
    // The plan must see the rounded count: 1001 int8 samples would take 2002 bytes, half a word
    // too many, while 1000 take 2000.
    const Acquisition acquisition{.continuous = profile.TriggerMode == TriggerMode_Continuous,
                                  .items = profile.SampleCount,
                                  .item_bytes = BytesPerIqPair(profile.DataFormat)};
    const PacketPlan plan = PlanPackets(acquisition, core.bus.format.packet_size);
    WritePacketPlan(plan, record);
    SetCounts(plan, info);

    // Ticks run at half the ADC clock, corrected by the real reference. At 250 MHz and a nominal
    // reference a tick lasts 8 ns; a reference 1 ppm fast shortens it by 1 ppm.
    const double tick_rate_hz =
        static_cast<double>(record.adc_clock_hz) * 0.5 / kNominalRefClockHz * profile.RefClockFreq;
    WriteTriggerTiming(1 / tick_rate_hz, profile, record);
    return RC_Ok;
}

// The reader fills its counts here too, from a received packet, so planned and received blocks
// compare field by field.
void SetCounts(const PacketPlan& plan, IQS_StreamInfo& info) {
    info.PacketCount = plan.packet_count;
    info.TotalSamples = plan.total_items;
    info.TotalBytes = plan.total_bytes;
    info.SamplesPerPacket = plan.items_per_packet;
    info.BytesPerPacket = plan.bytes_per_packet;
}

}  // namespace vexo
