/*
 * Turns a requested profile into a running sweep and leaves in the SweepState what the readers
 * need. The request is clamped and planned, the bus prepared and the instrument started, and only
 * then is the sweep stored. A virtual bus skips all that and gets a sweep without an engine, for
 * which the readers make up noise.
 */
#include "receive/swp/sweep.hpp"

#include "core/device/receiver_control.hpp"
#include "core/device/table_download.hpp"
#include "receive/common/front_end.hpp"
#include "receive/swp/clamp.hpp"
#include "receive/swp/plan/plan.hpp"
#include "receive/swp/plan/record.hpp"

namespace vexo {
namespace {

constexpr double kTimeoutMarginMs = 1000;

void ConfigureVirtual(SweepState& sweep, const SWP_Profile& in, SWP_Profile& out, SWP_TraceInfo& info) {
    out = in;
    info.TotalPoints = info.HopPoints = in.TracePoints;
    info.HopCount = 1;
    sweep.emplace(Sweep{.profile = in, .info = info});
}

Status PrepareBus(Bus& bus) {
    Bus_ResetPacketRequests(bus);
    bus.format.packet_size = kSweepPacketSize;
    return SocketCodeOr(Bus_SetTransferSize(bus, kSweepPacketSize / 1024), RC_BusTransferFailed);
}

// Profile and record change together, so that the host is told the mode that the instrument gets.
void DropUnfittedSyncMode(Bus& bus, SweepPlan& plan) {
    if (plan.profile.SyncMode != kExtendedSyncMode || HasExtendedSync(QueryFittedOptions(bus))) return;
    plan.profile.SyncMode = plan.record.sync_mode = 0;
}

// The fields that say nothing of this sweep stay as the host had them.
void Report(SWP_TraceInfo planned, SWP_TraceInfo& info) {
    planned.Reserved = info.Reserved;
    if (planned.DeviceFFT != 0) planned.SampleFormat = info.SampleFormat;
    info = planned;
}

// Long enough for one packet. An instrument that joins sub-bands itself sends one for several acquisitions.
std::uint32_t ReadTimeoutMs(const DeviceCore& core, const SweepPlan& plan, std::uint32_t hop_delay_us) {
    // With a decimation of 4, 1,000,000 samples and a half ADC rate of 100 MHz, a frame takes 40
    // ms, or 1040 with the margin. A hop delay of 500 us and a dwell of 20,000 us make 1060.5, cut
    // to 1060. If the instrument joins two sub-bands, the timeout is 2120 ms.
    const RxHardwareConfig& record = plan.record;
    const double frame_ms = record.decimation * 1000.0 * static_cast<double>(record.acquisition_samples) /
                            static_cast<double>(core.HalfAdcRateHz());
    const double acquisition_ms = std::trunc(hop_delay_us / 1000.0 + std::trunc(frame_ms + kTimeoutMarginMs) +
                                             record.dwell_us / 1000.0);
    return Truncate<std::uint32_t>(acquisition_ms *
                                   (plan.hops.host ? 1 : SubBands(plan.profile.BandwidthDivider)));
}

Status Start(DeviceCore& core, const SweepPlan& plan, std::uint32_t timeout_ms) {
    core.rx_config = plan.record;
    core.bus.format.bytes_per_read = plan.record.bytes_per_read;
    VEXO_TRY(SocketCodeOr(Bus_SetRxTimeout(core.bus, timeout_ms), RC_BusTransferFailed));
    VEXO_TRY(RefreshDeviceState(core));
    core.amplitude = AmplitudeTracking(plan.profile.CalibrationBypass);
    FollowIfTemperature<SweepSettings>(core);
    return Device_ConfigureAndStart(core);
}

Sweep MakeSweep(const SweepPlan& plan, const SWP_TraceInfo& info) {
    Sweep sweep{.profile = plan.profile, .info = info};
    sweep.engine.emplace(plan.hops);
    if (plan.trim) sweep.trimmer.emplace(plan.hops, *plan.trim);
    return sweep;
}

}  // namespace

Status SWP_Configuration(DeviceCore& core, SweepState& sweep, const SWP_Profile& in, SWP_Profile& out,
                         SWP_TraceInfo& info) {
    if (core.bus.IsVirtual()) {
        ConfigureVirtual(sweep, in, out, info);
        return RC_Ok;
    }
    if (!core.traits.receiver.fitted || HasNaN(in)) return RC_InvalidConfiguration;

    SWP_Profile clamped = SWP_ClampProfile(core, in);
    if (!core.calibration.rfa) clamped.CalibrationBypass |= kBypassAmplitude;
    std::optional<SweepPlan> plan = SWP_PlanSweep(core, clamped);
    if (!plan) return RC_InvalidConfiguration;

    // A request refused above leaves the earlier sweep in place. From here on a failure leaves
    // none, and the readers return RC_InvalidConfiguration.
    sweep.reset();
    VEXO_TRY(PrepareBus(core.bus));
    DropUnfittedSyncMode(core.bus, *plan);
    Report(plan->info, info);
    VEXO_TRY(Start(core, *plan, ReadTimeoutMs(core, *plan, in.HopDelay)));
    AdoptReportedSyncMode(core, plan->profile);
    core.rx_ref_level_dbm = plan->profile.RefLevel;
    // The profile repeats the number asked for, while `info` holds the planned one. This precedes
    // MakeSweep so that the stored profile agrees.
    plan->profile.TracePoints = in.TracePoints;
    sweep = MakeSweep(*plan, info);

    // Written after the last use of `in`, so one object may serve as both.
    out = plan->profile;
    out.StartFreq = clamped.StartFreq;
    out.StopFreq = clamped.StopFreq;
    return RC_Ok;
}

// Does nothing before a configuration or on a virtual bus, where there is no engine.
void SWP_MaxHoldReset(SweepState& sweep) {
    if (sweep && sweep->engine) sweep->engine->ResetHold();
}

}  // namespace vexo
