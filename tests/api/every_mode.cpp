/*
 * Builds the steps of a host that opens a rig's device and takes it through one mode after
 * another, each step returning a status that a test can check. A mode's function fills a profile
 * with defaults, changes what it needs, configures the device and, but for the signal source, then
 * moves some data. The steps refer to the rig and fetch its handle as they run, so the rig must
 * outlive them and be open before a mode's step runs.
 */
#include "tests/api/every_mode.hpp"

#include "support/status.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

using Device = DeviceObject**;

Status Sweep(Device device) {
    SWP_Profile profile;
    SWP_TraceInfo info;
    VEXO_TRY(SWP_ProfileDeInit(device, &profile));
    // The span of 1.00 to 1.02 GHz takes in the tone that UseEveryMode plays at 1.001 GHz.
    profile.StartFreq = 1.00e9;
    profile.StopFreq = 1.02e9;
    profile.RBWMode = RBWMode_Manual;
    VEXO_TRY(SWP_Configuration(device, &profile, &profile, &info));

    // TotalPoints holds a value only once the configuration has filled info, so the buffers cannot
    // be made earlier.
    std::vector<double> frequencies(info.TotalPoints);
    std::vector<float> levels(info.TotalPoints);
    MeasAuxInfo aux;
    return SWP_GetFullSweep(device, frequencies.data(), levels.data(), &aux);
}

// Looking the IQ correction up takes a query that the configuration can do without.
template <typename Profile>
Profile StreamProfile(Device device, std::int32_t (&defaults)(Device, Profile*)) {
    // Profile is deduced from the function passed: IQS_ProfileDeInit gives an IQS_Profile.
    Profile profile{};
    defaults(device, &profile);
    profile.QDCMode = QDCMode_Off;
    return profile;
}

Status IqStream(Device device) {
    IQS_Profile profile = StreamProfile(device, IQS_ProfileDeInit);
    IQStream block{};
    VEXO_TRY(IQS_Configuration(device, &profile, &profile, &block.StreamInfo));
    VEXO_TRY(IQS_BusTriggerStart(device));
    return IQS_GetIQStream_PM1(device, &block);
}

Status PowerDetector(Device device) {
    DET_Profile profile = StreamProfile(device, DET_ProfileDeInit);
    // The rig's tone is played at -20, above the level of -50, so the signal itself can set off
    // the trigger and no bus trigger is sent.
    profile.TriggerSource = TriggerSource_PowerLevel;
    profile.TriggerLevel = -50;
    DET_Info info;
    VEXO_TRY(DET_Configuration(device, &profile, &profile, &info));

    std::vector<float> points(info.PointsPerPacket);
    float scale = 0;
    TriggerInfo trigger;
    MeasAuxInfo aux;
    return DET_GetPowerStream(device, points.data(), &scale, &trigger, &aux);
}

Status RealTimeSpectrum(Device device) {
    RTA_Profile profile = StreamProfile(device, RTA_ProfileDeInit);
    profile.FrameTime = 1e-4;
    RTA_FrameInfo info;
    VEXO_TRY(RTA_Configuration(device, &profile, &profile, &info));
    VEXO_TRY(RTA_BusTriggerStart(device));

    std::vector<std::uint8_t> lines(info.BytesPerPacket);
    RTA_PlotInfo plot;
    TriggerInfo trigger;
    MeasAuxInfo aux;
    return RTA_GetRealTimeSpectrum_Raw(device, lines.data(), &plot, &trigger, &aux);
}

Status SignalSource(Device device) {
    SIG_Profile profile{};
    std::uint32_t points = 0;
    VEXO_TRY(SIG_ProfileDeInit(device, &profile));
    profile.ConfigurationOnly = 0;
    return SIG_Configuration(device, &profile, &profile, &points);
}

Status Waveform(Device device) {
    VSG_Profile profile;
    VEXO_TRY(VSG_ProfileDeInit(device, &profile));
    VEXO_TRY(VSG_Configuration(device, &profile, &profile));
    VEXO_TRY(VSG_Download_SetStartAddress(device, 128, 0));

    // The download is told of 256 values, so this length and that count must change together.
    const std::vector<std::int16_t> samples(256);
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    return VSG_Download_IQData_Interleave(device, samples.data(), 256, &start, &end);
}

Status NetworkAnalyser(Device device) {
    VNA_Profile profile;
    VNA_Info info;
    VEXO_TRY(VNA_ProfileDeInit(device, &profile));
    VEXO_TRY(VNA_Configuration(device, &profile, &profile, &info));

    double frequency = 0;
    double magnitude = 0;
    double phase = 0;
    std::int32_t index = 0;
    return VNA_GetPartialSweep(device, &frequency, &magnitude, &phase, &index);
}

}  // namespace

std::vector<HostStep> UseEveryMode(Rig& rig, Link link) {
    rig.PlayTone(1.001e9, -20);
    rig.Instrument().Connect({.transmission = 0.5});  // else the analyser's channel 2 is silent
    const auto step = [&rig](const char* name, Status (*use)(Device)) {
        // The pointer is copied, since the parameter is gone by the time the step runs.
        return HostStep{name, [&rig, use] { return use(rig.Handle()); }};
    };
    // Opening stays first: UnpluggingTest skips the first step and opens the rig itself.
    // FaultSweep knows some steps by these names.
    std::vector steps{HostStep{"open", [&rig] { return rig.Open(); }},
                      step("sweep", Sweep),
                      step("IQ stream", IqStream),
                      step("power detector", PowerDetector),
                      step("real-time spectrum", RealTimeSpectrum),
                      step("signal source", SignalSource)};
    if (link == Link::kUsb) {
        steps.push_back(step("waveform", Waveform));
        steps.push_back(step("network analyser", NetworkAnalyser));
    }
    return steps;
}

}  // namespace vexo::test
