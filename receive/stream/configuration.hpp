// The steps of configuring a streaming mode, in the order that every mode takes them.
//
// A configuration that fails leaves the one before it to be read. It may have told the host new sizes by
// then, and the host's arrays can follow either, so the readers keep within the smaller.
#pragma once

#include <cstdint>

#include "core/device/receiver_control.hpp"
#include "receive/common/front_end.hpp"
#include "receive/stream/power_trigger.hpp"
#include "receive/stream/trigger.hpp"

namespace vexo {

// Gives up the stream that was being read, and sets the sizes that the next one comes in.
[[nodiscard]] Status BeginStreamConfiguration(Bus& bus, std::uint16_t transfer_kb, std::uint16_t packet_size);

// The same for the modes whose transfer size follows the samples or points that were asked for.
[[nodiscard]] Status BeginSampledConfiguration(Bus& bus, std::uint32_t trigger_mode, std::uint64_t items);

// Replaces a trigger source or synchronisation mode that the instrument is not fitted for.
template <typename Profile>
void DropMissingOptions(Bus& bus, Profile& profile) {
    const bool extended_trigger = IsExtendedTriggerSource(profile.TriggerSource);
    const bool extended_sync = profile.SyncMode == kExtendedSyncMode;
    if (!extended_trigger && !extended_sync) return;

    const DeviceInfo fitted = QueryFittedOptions(bus);
    if (extended_trigger && !HasExtendedTriggers(fitted)) profile.TriggerSource = TriggerSource_External;
    if (extended_sync && !HasExtendedSync(fitted)) profile.SyncMode = 0;
}

// The host's profile as a builder takes it: held to what this instrument can do, with the model's own
// decimation and the calibrated IQ correction.
template <typename Profile>
Profile ResolveProfile(DeviceCore& core, const Profile& in, void (&clamp)(const DeviceCore&, Profile&)) {
    Profile profile = in;
    DropMissingOptions(core.bus, profile);
    clamp(core, profile);
    profile.Decimation *= core.traits.receiver.hardware_decimation;
    if (in.QDCMode == QDCMode_Calibrated) {
        const QdcTerms terms = Device_LookupQDCCorrection(core, in.CenterFreq);
        profile.QDCTerm1 = terms.first;
        profile.QDCTerm2 = terms.second;
        profile.QDCTerm3 = terms.third;
    }
    return profile;
}

// Readies the link for the packets of `core.rx_config`.
[[nodiscard]] Status PrepareStreamReads(DeviceCore& core, std::uint32_t trigger_mode,
                                        std::uint64_t packet_count, std::uint32_t timeout_ms);

// The threshold saturates, so the level needs no clamp. The times are rounded only once, from the request.
template <typename Profile>
PowerTrigger WantedPowerTrigger(const Profile& in, const ProfileLimits& limits) {
    return {.level_dbm = in.TriggerLevel,
            .pre_trigger_s = limits.trigger_time_s.Clamp(in.PreTriggerTime),
            .post_trigger_s = limits.post_trigger_time_s.Clamp(in.PostTriggerTime)};
}

// Starts a running receiver again, with a threshold for the gain that it reports.
template <typename Profile>
[[nodiscard]] Status ArmPowerTrigger(DeviceCore& core, const PowerTrigger& wanted, Profile& out) {
    VEXO_TRY(RefreshDeviceState(core));
    const PowerTrigger applied = WritePowerTrigger(wanted, ReportedSampleScale(core), core.rx_config);
    out.TriggerLevel = applied.level_dbm;
    out.PreTriggerTime = applied.pre_trigger_s;
    out.PostTriggerTime = applied.post_trigger_s;
    return Device_ConfigureAndStart(core);
}

// Starts the receiver with the record that was built from `profile`. Once the instrument has taken it,
// `out` says what was applied and `store_applied()` makes that the mode's configuration in force: its profile
// and the sizes of its packets. That happens also when arming the power trigger then fails, since the
// instrument runs the record all the same. When the start itself fails, `store_applied()` is not called and
// the mode keeps the configuration before, but for the host's room that the caller has already narrowed.
template <typename Profile>
[[nodiscard]] Status StartStream(DeviceCore& core, const Profile& in, const Profile& profile, Profile& out,
                                 auto store_applied) {
    const PowerTrigger trigger = WantedPowerTrigger(in, core.limits);
    VEXO_TRY(Device_ConfigureAndStart(core));
    core.rx_ref_level_dbm = profile.RefLevel;
    out = profile;
    out.Decimation /= core.traits.receiver.hardware_decimation;
    AdoptReportedSyncMode(core, out);

    const Status status =
        profile.TriggerSource == TriggerSource_PowerLevel ? ArmPowerTrigger(core, trigger, out) : RC_Ok;
    store_applied();
    return status;
}

// Applies a short profile through `configure(in, out)`, which takes full ones. `defaults` has the fields that
// the short one lacks, and `copy(from, to)` copies the others either way.
template <typename Profile, typename EzProfile>
Status ConfigureFromEzProfile(const Profile& defaults, const EzProfile& in, EzProfile& out, auto copy,
                              auto configure) {
    Profile request = defaults;
    copy(in, request);
    // Starting from `out` leaves it as it was when nothing is applied.
    Profile applied = defaults;
    copy(out, applied);
    const Status status = configure(request, applied);
    copy(applied, out);
    return status;
}

}  // namespace vexo
