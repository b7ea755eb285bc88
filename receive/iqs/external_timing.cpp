// Procedures that wait for pulses from outside.

#include <cmath>
#include <limits>

#include "core/calibration/rf_file.hpp"
#include "dsp/samples.hpp"
#include "receive/iqs/procedures.hpp"
#include "support/numeric.hpp"

namespace vexo {
namespace {

constexpr int kSyncReads = 10;

Status ConfigureForPulses(DeviceCore& core, IqsState& state, std::uint32_t trigger_select) {
    constexpr std::int32_t kExtendedPulseSource = 9;
    IQS_Profile profile;
    IQS_ProfileDeInit(core, profile);
    profile.Decimation = 1;
    profile.TriggerSource = trigger_select == 1 ? kExtendedPulseSource : TriggerSource_External;
    return ConfigureIqStream(core, state, profile);
}

Status AwaitPulse(DeviceCore& core, IqsState& state, TriggerInfo& trigger) {
    void* samples = nullptr;
    float scale = 0;
    MeasAuxInfo aux{};
    return IQS_GetIQStream(core, state, samples, scale, trigger, aux);
}

// Time stamps count ticks in 64 bits, and wrap. Each pulse of a train comes later than the one before, by
// less than half the count: a step of 0 is no pulse, and one of half the count or more runs back. Either
// tells of no train, and gives no clock.
Status CountTicksFromFirstToLast(DeviceCore& core, IqsState& state, std::uint64_t pulses, double& ticks) {
    constexpr std::uint64_t kRunsBack = std::uint64_t{1} << 63;
    TriggerInfo pulse{};
    VEXO_TRY(AwaitPulse(core, state, pulse));
    std::uint64_t previous = pulse.TimeStamp;
    // So many steps can add up to more than 64 bits hold.
    std::uint64_t sum = 0;
    std::uint64_t sum_wraps = 0;
    for (std::uint64_t count = 1; count < pulses; ++count) {
        VEXO_TRY(AwaitPulse(core, state, pulse));
        const std::uint64_t step = pulse.TimeStamp - previous;
        if (step == 0 || step >= kRunsBack) return RC_PacketMismatch;
        sum += step;
        if (sum < step) ++sum_wraps;
        previous = pulse.TimeStamp;
    }
    ticks = static_cast<double>(sum_wraps) * 0x1p64 + static_cast<double>(sum);
    return RC_Ok;
}

// On its way here the clock meets several roundings, each within half an ulp: the interval's own binary form
// (0.7 s is not one), the tick sum's, and each division's. A clock on an end of the range that the next open
// takes can so come out a few ulps beyond it. It is that end.
double OntoRangeEnds(double hz) {
    constexpr double kRoundingSlack = 4 * std::numeric_limits<double>::epsilon();
    const auto [min_hz, max_hz] = kRefClockRangeHz;
    if (hz > max_hz && hz <= max_hz * (1 + kRoundingSlack)) return max_hz;
    if (hz < min_hz && hz >= min_hz * (1 - kRoundingSlack)) return min_hz;
    return hz;
}

}  // namespace

Status IQS_MultiDevice_WaitExternalSync(DeviceCore& core, IqsState& state, const IQS_Profile& profile) {
    IQS_Profile waiting = profile;
    waiting.TriggerSource = TriggerSource_External;
    waiting.TriggerMode = TriggerMode_Counted;
    waiting.SampleCount = kFullPacketSamples;
    // A profile that cannot be applied is told at once. After any other failure the instrument may still see
    // the pulse.
    const Status configured = ConfigureIqStream(core, state, waiting);
    if (configured == RC_InvalidConfiguration || configured == RC_NotSupported) return configured;

    for (int read = 0; read < kSyncReads; ++read) {
        if (!ReceivesIqBlock(core, state)) continue;
        IQS_Profile applied{};
        IQS_StreamInfo info{};
        return IQS_Configuration(core, state, profile, applied, info);
    }
    return RC_PacketTimeout;
}

Status Device_CalibrateRefClock(DeviceCore& core, IqsState& state, const ReferencePulses& pulses, bool store,
                                double& ref_clock_hz) {
    // The measurement's own codes name no bad argument.
    if (pulses.count < 2 || !(pulses.interval_s > 0) || AnyNotFinite(pulses.interval_s)) {
        return RC_InvalidConfiguration;
    }
    VEXO_TRY(ConfigureForPulses(core, state, pulses.trigger_select));
    double ticks = 0;
    VEXO_TRY(CountTicksFromFirstToLast(core, state, pulses.count, ticks));

    const double tick_rate_hz = ticks / static_cast<double>(pulses.count - 1) / pulses.interval_s;
    const double measured_hz = OntoRangeEnds(
        tick_rate_hz / (static_cast<double>(core.rx_config.adc_clock_hz) * 0.5 / kNominalRefClockHz));
    // An interval so short that the clock comes out infinite.
    if (!std::isfinite(measured_hz)) return RC_InvalidConfiguration;
    ref_clock_hz = measured_hz;
    if (!store) return RC_Ok;

    // Only what the next open takes as it stands is kept: a clock beyond that is a wrong interval or a broken
    // oscillator, and the file keeps the one before.
    if (!kRefClockRangeHz.Contains(measured_hz)) return RC_InvalidConfiguration;
    VEXO_TRY(CalFile_WriteRefClkFreq(core.cal_files, measured_hz));
    core.calibration.ref_clock_hz = measured_hz;
    return RC_Ok;
}

}  // namespace vexo
