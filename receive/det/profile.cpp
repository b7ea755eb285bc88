#include "receive/det/profile.hpp"

#include "receive/stream/packet_plan.hpp"
#include "receive/stream/profile.hpp"
#include "receive/stream/record.hpp"

namespace vexo {
namespace {

constexpr std::uint8_t kDefaultDetectorCode = 3;

std::uint8_t DetectorCode(std::int32_t detector) {
    switch (detector) {
        case 1: return 1;
        case 2: return 0;
        case 6: return 2;
        default: return kDefaultDetectorCode;
    }
}

// A band without a compensated path is sampled as it is, so the bandwidth has to stay clear of 0 Hz.
std::uint32_t LeastDecimation(const DeviceCore& core, double centre_hz) {
    constexpr double kClearance = 0.6;  // in sample rates
    if (core.calibration.freq_strategy.BandAt(centre_hz).Path().IsCompensated()) return 1;
    for (const std::uint32_t factor : kDecimationFactors) {
        if (centre_hz >= kClearance * static_cast<double>(core.HalfAdcRateHz()) / factor) return factor;
    }
    return kDecimationFactors.back();
}

}  // namespace

void DET_ProfileDeInit(const DeviceCore& core, DET_Profile& profile) {
    SetStreamDefaults(core, profile);
    profile.Decimation = core.traits.receiver.default_detector_decimation;
    profile.SampleCount = kDefaultSampleCount;
    profile.DetectionRatio = 1;
}

void DET_ClampProfile(const DeviceCore& core, DET_Profile& profile) {
    constexpr Range<std::uint64_t> kSampleCount{kMinSampleCount, UINT64_MAX / 6};
    ClampStreamFields(profile, core.limits);
    profile.Decimation =
        core.limits.decimation.Clamp(std::max(profile.Decimation, LeastDecimation(core, profile.CenterFreq)));
    profile.SampleCount = kSampleCount.Clamp(profile.SampleCount);
    ClampSelector(profile.Detector, {0, 6});
    ClampSelector(profile.DetectionRatio, {1, 4095});
    ClampSelector(profile.OffsetMode, {0, 1});
}

Status DET_BuildHardwareConfig(const DeviceCore& core, DET_Profile& profile, RxHardwareConfig& record,
                               DET_Info& info) {
    VEXO_TRY(WriteStreamFields(core.calibration, OutputKind::kPowerDetector, profile, record, info.GainCode));
    record.adc_clock_hz = core.AdcRateHz();
    const std::uint8_t detector_code = DetectorCode(profile.Detector);
    if (detector_code == kDefaultDetectorCode) profile.Detector = 0;
    record.Store(PowerDetectorSettings{.detector = detector_code,
                                       .detection_ratio = profile.DetectionRatio,
                                       .correction = IqCorrectionOf(core.calibration, profile)});

    const Acquisition acquisition{.continuous = profile.TriggerMode == TriggerMode_Continuous,
                                  .items = profile.SampleCount,
                                  .item_bytes = sizeof(float)};
    const PacketPlan plan = PlanPackets(acquisition, core.bus.format.packet_size);
    WritePacketPlan(plan, record);
    info.PacketCount = plan.packet_count;
    info.TotalPoints = plan.total_items;
    info.TotalBytes = plan.total_bytes;
    info.PointsPerPacket = plan.items_per_packet;
    info.BytesPerPacket = plan.bytes_per_packet;

    WriteTriggerTiming(core.TickSeconds(), profile, record);
    info.SecondsPerPoint = core.TickSeconds() * profile.Decimation * profile.DetectionRatio;
    return RC_Ok;
}

}  // namespace vexo
