#include "receive/swp/plan/sweep_time.hpp"

#include <algorithm>

#include "receive/common/frame_combining.hpp"
#include "receive/swp/plan/modes.hpp"

namespace vexo {
namespace {

constexpr double kMicroseconds = 1e6;

// What the instrument spends on an acquisition besides its frames, in seconds.
constexpr double kSettleTime = 10e-6;
constexpr double kTuneTime = 70e-6;
constexpr double kSpareTime = 100e-6;  // in place of the tuning time, where a sweep time has to be kept

constexpr std::uint64_t kSamplesPerTransfer = 4096;
constexpr double kTransferTime = 10e-6;

// The host's FFT timings are of an idle machine.
constexpr double kHostFftMargin = 5;

// Of one frame, in seconds.
struct FrameTimes {
    FrameTimes(const HopPlan& hops, double tick_s)
        : samples(hops.decimation * static_cast<double>(hops.frame_samples) * tick_s),
          padding((hops.fft_size - static_cast<double>(hops.frame_samples)) * tick_s),
          transform(hops.decimation * static_cast<double>(hops.fft_size) * tick_s) {}

    double samples;
    double padding;  // the zeros go in at the undecimated rate
    double transform;
};

std::uint16_t FrameCount(double frames) {
    return std::max<std::uint16_t>(Truncate<std::uint16_t>(frames), 1);
}

// To take n times as long as the fastest sweep, an acquisition needs more than n frames, since its overhead
// is paid only once. The strongest frame is picked without a video average.
std::uint16_t SWP_ComputeAverageCount(const FrameTimes& times, bool strongest_frame, double average_count,
                                      double multiple) {
    if (strongest_frame) {
        const double overhead = times.transform + times.padding + kSettleTime + kTuneTime;
        return FrameCount(multiple + (multiple - 1) * overhead / times.samples);
    }
    const double overhead = times.transform + kSettleTime + kTuneTime;
    return FrameCount(multiple +
                      (multiple - 1) * overhead / ((times.padding + times.samples) * average_count));
}

// On either FFT, frames fill only half of the time that is given.
Dwell InstrumentDwell(const FrameTimes& times, bool strongest_frame, double average_count, double hop_time) {
    const double available = hop_time - times.transform - kSettleTime;
    if (strongest_frame) {
        const double least = times.transform + times.samples + kSettleTime + kSpareTime - times.padding;
        return {FrameCount((available - times.padding - kSpareTime) / times.samples / 2),
                Truncate<std::uint32_t>(std::max(hop_time, least) * kMicroseconds)};
    }
    const double frame = (times.padding + times.samples) * average_count;
    const double least = times.transform + frame + kSettleTime + kSpareTime;
    return {FrameCount((available - kSpareTime) / frame / 2),
            Nearest<std::uint32_t>(std::max(hop_time, least) * kMicroseconds)};
}

// What the host spends on one frame.
double ProcessingTime(const HostTimings& timings, const HopPlan& hops) {
    if (!hops.fine_step) return timings.FftSeconds(hops.fft_size);
    const double decimation = hops.fine_step->decimation;
    const double decimate = FineStep::kRunIn * timings.DecimationSeconds(Truncate<std::uint64_t>(decimation));
    const double mix =
        std::ceil(FineStep::kRunIn * decimation / HostTimings::kMixerSamples) * timings.mixer_s;
    return (decimate + mix + timings.filter_s) * hops.hop_bins;
}

Dwell SWP_ComputeDwell(const HostTimings& timings, const HopPlan& hops, const FrameTimes& times,
                       double average_count, double hop_time) {
    const std::uint64_t transfers = hops.frame_samples / kSamplesPerTransfer;
    const double margin = hops.fine_step ? 1 : kHostFftMargin;
    const double frame = margin * ((times.samples + ProcessingTime(timings, hops)) * average_count +
                                   static_cast<double>(transfers) * kTransferTime + kSpareTime);
    return {FrameCount(hop_time / 2 / frame),
            Nearest<std::uint32_t>(std::max(hop_time, frame) * kMicroseconds)};
}

}  // namespace

Dwell SWP_ApplySweepTimeMode(const DeviceCore& core, const SWP_Profile& profile, const HopPlan& hops,
                             double average_count, double acquisitions) {
    const FrameTimes times(hops, core.TickSeconds());
    const bool on_host = HostFftLimit(profile).has_value();
    const bool strongest_frame = profile.FrameDetector == FrameDetector_StrongestFrame;

    if (profile.SweepTimeMode == SweepTimeMode_Seconds) {
        const double hop_time = profile.SweepTime / acquisitions;
        return on_host ? SWP_ComputeDwell(core.timings, hops, times, average_count, hop_time)
                       : InstrumentDwell(times, strongest_frame, average_count, hop_time);
    }
    const std::uint16_t count =
        FixedFrameCount(profile.SweepTimeMode).value_or(FrameCount(profile.SweepTime));
    if (on_host || profile.SweepTimeMode == SweepTimeMode_FrameCount) return {count};
    return {SWP_ComputeAverageCount(times, strongest_frame, average_count, count)};
}

}  // namespace vexo
