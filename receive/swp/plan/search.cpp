/*
 * Finds the decimation, FFT size and hop grid for a profile. SearchHops gathers the request in a
 * SearchGoal, ChooseStages narrows the decimation stages to a window, and FftSearch walks that
 * window, unless the fine-step search takes it over. Each trial builds a whole HopPlan and judges
 * it by the points policy, and the latest plan is kept even when it fails, so that there is
 * something to fall back on.
 */
#include "receive/swp/plan/search.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include "receive/swp/plan/modes.hpp"
#include "receive/swp/plan/search_goal.hpp"

namespace vexo {
namespace {

constexpr double kMinFrameSamples = 26;
constexpr std::uint32_t kMinHopBins = 16;
constexpr double kMinPointsInSpan = 100;
// Bounds for the points asked for divided by the points obtained. A request for 1000 is met by 834
// but not by 800, which gives 1.25.
constexpr Range kCloseToRequest{0.8, 1.2};

// The rate comes from a file. Within these bounds, no product below can overflow.
constexpr Range<std::int64_t> kPlausibleRatesHz{1, 1'000'000'000'000};

// By BandwidthDivider, what the bins of an acquisition have to be a multiple of, the largest such number
// below the usable bins being taken. The bins come in pairs about the centre; an acquisition in halves needs
// an even number in each half, and one in quarters a multiple of four in each quarter.
constexpr std::array<std::uint32_t, 3> kBinGranules{2, 4, 16};

// A wide resolution filter reaches beyond the edge of the IF, so less of each hop can be used.
double UsablePoints(const ReceiverTraits& receiver, double rbw_hz) {
    const double points = receiver.instrument_trace_points;
    if (!receiver.narrow_sweep_if) return rbw_hz >= 5e6 ? points * 0.75 : points;
    // The wider bandwidth is tested first, as it would pass the next test too. Of 800 points, 300
    // are left from 3 MHz and 600 from 1 MHz.
    if (rbw_hz >= 3e6) return points * 0.375;
    return rbw_hz >= 1e6 ? points * 0.75 : points;
}

// The first stage from `first` on that passes the test, or `end`.
std::size_t FindStage(std::size_t first, std::size_t end, const auto& test) {
    while (first < end && !test(first)) ++first;
    // `first` can already lie beyond `end`, when no stage's frame fits the FFT. The result then is
    // still `end`.
    return std::min(first, end);
}

// Higher stages have lower sample rates, so a frame for the same bandwidth gets shorter. The
// window opens where it fits the FFT and closes before it gets too short.
StageWindow ChooseStages(const SearchGoal& goal, std::size_t lowest, std::uint32_t fft_limit) {
    constexpr std::size_t kEnd = kDecimationFactors.size();
    const auto fits_fft = [&](std::size_t stage) { return goal.SamplesForRbw(stage) <= fft_limit; };
    const auto too_short = [&](std::size_t stage) { return goal.SamplesForRbw(stage) < kMinFrameSamples; };
    const auto within_span = [&](std::size_t stage) {
        const std::int64_t band_hz = goal.SampleRateHz(stage) / goal.SubBandCount();
        return static_cast<double>(band_hz) <= goal.SpanHz();
    };

    const std::size_t first = FindStage(lowest, kEnd, fits_fft);
    // The maximum keeps the window from closing below the lowest stage, and the subtraction from
    // wrapping below zero when stage 0 is already too short.
    const std::size_t last = std::max(FindStage(first, kEnd, too_short), lowest + 1) - 1;
    const std::size_t narrow = FindStage(first, last, within_span);
    // One stage before the first band that lies within the span. For an undivided span of 10 MHz
    // and bands of 25, 12.5 and 6.25 MHz, it is the one of 12.5 MHz.
    const std::size_t start = narrow == first ? first : narrow - 1;
    // The sample rate may exceed the span while the usable part of it does not. At 12.5 MHz with
    // 10 MHz usable, a span of 11 MHz takes two hops, where the next wider stage might need one.
    return {.start = start,
            .last = last,
            .may_widen = start > lowest && static_cast<double>(goal.SampleRateHz(start)) > goal.SpanHz()};
}

std::uint64_t PowerOfTwoFrom(double least) {
    // Widened before rounding up, because the next power of two after 3,000,000,000 no longer fits
    // in 32 bits.
    return std::bit_ceil(std::uint64_t{Truncate<std::uint32_t>(least)});
}

// The search over stages and FFT sizes, for the instrument's FFT or the host's.
class FftSearch {
public:
    // Holds the goal by reference, so the goal has to outlive the search. The window is a copy,
    // since the search changes it.
    FftSearch(const SearchGoal& goal, const StageWindow& stages, std::optional<std::uint32_t> host_fft_limit)
        : goal_(goal), stages_(stages), host_fft_limit_(host_fft_limit) {}

    std::optional<HopPlan> Run() {
        for (std::size_t stage = stages_.start; stage <= stages_.last;) {
            const Verdict verdict = host_fft_limit_ ? TryHost(stage, *host_fft_limit_) : TryInstrument(stage);
            if (verdict == Verdict::kAccepted) break;
            // Widening happens once at most, as Try clears may_widen. If the wider stage fails
            // too, the search comes back to where it started and goes on from there. A widened
            // stage is never below the lowest, because may_widen requires a start above it.
            stage = verdict == Verdict::kWiden ? stage - 1 : stage + 1;
        }
        return latest_;
    }

private:
    enum class Verdict { kAccepted, kTooCoarse, kWiden };

    // Padding a frame to a longer FFT gives more bins in the same hop.
    Verdict TryInstrument(std::size_t stage) {
        const auto samples =
            std::min(Nearest<std::uint32_t>(goal_.SamplesForRbw(stage)), kMaxInstrumentFftSize);
        // A frame of 1500 samples is tried at 2048 first and then at each doubling, until a plan
        // is accepted, a wider stage is called for or the largest size has failed.
        for (auto size = std::bit_ceil(std::max(samples, kMinInstrumentFftSize));
             size <= kMaxInstrumentFftSize; size *= 2) {
            if (UsableBins(size) < kMinHopBins) continue;
            if (const Verdict verdict = Try(stage, samples, size); verdict != Verdict::kTooCoarse) {
                return verdict;
            }
        }
        return Verdict::kTooCoarse;
    }

    Verdict TryHost(std::size_t stage, std::uint32_t fft_limit) {
        const double samples = goal_.SamplesForRbw(stage);
        // UsableBins solved for the size. With a usable fraction of 0.4 and no narrowing, 16 bins
        // need a size of 20, which becomes 32.
        const double for_bins = std::ceil(kMinHopBins / 2.0 * goal_.IfNarrowing() / goal_.UsableFraction());
        std::uint64_t size = PowerOfTwoFrom(std::max(samples, for_bins));
        if (goal_.profile.PointsPolicy == PointsPolicy_Close) {
            const std::uint64_t for_points =
                PowerOfTwoFrom(static_cast<double>(goal_.SampleRateHz(stage)) / RequestedStepHz());
            // A higher decimation reaches the same step with a shorter FFT, so the size is cut to
            // the limit only at the last stage.
            if (for_points > fft_limit && stage < stages_.last) return Verdict::kTooCoarse;
            size = std::max(size, for_points);
        }
        return Try(stage, Truncate<std::uint64_t>(samples),
                   static_cast<std::uint32_t>(std::min<std::uint64_t>(size, fft_limit)));
    }

    Verdict Try(std::size_t stage, std::uint64_t samples, std::uint32_t fft_size) {
        HopPlan plan{
            .decimation = kDecimationFactors.at(stage), .frame_samples = samples, .fft_size = fft_size};
        const std::uint32_t granule = kBinGranules.at(goal_.profile.BandwidthDivider);
        // In quarters, 1638 usable bins become 1632.
        plan.hop_bins = UsableBins(fft_size) / granule * granule;
        // Multiplied before dividing, to lose no more than a fraction of a hertz: 62,500,000 *
        // 1600 / 2048 / 4 gives 12,207,031 Hz undivided.
        const std::int64_t hop_span_hz =
            goal_.half_adc_rate_hz * plan.hop_bins / fft_size / plan.decimation / goal_.SubBandCount();
        if (hop_span_hz <= 0) return Verdict::kTooCoarse;

        plan.hop_span_hz = static_cast<double>(hop_span_hz);
        plan.grid =
            SWP_AlignHopGrid(goal_.RangeHz(), plan.hop_span_hz, static_cast<double>(goal_.hop_clock_hz));
        if (stages_.may_widen && plan.grid.hops != 1) {
            stages_.may_widen = false;
            return Verdict::kWiden;
        }

        const double covered_hz = plan.grid.range_hz.max - plan.grid.range_hz.min;
        // The points that each hop has to supply: 12 MHz covered in steps of 10 kHz makes 1200, or
        // 400 for each of three hops.
        const std::uint64_t wanted = Truncate<std::uint64_t>(covered_hz / RequestedStepHz()) / plan.grid.hops;
        plan.split =
            SWP_SplitHopPoints(goal_.profile.SweepDetector, wanted, plan.hop_bins / goal_.SubBandCount());
        // From here on hop_points counts trace entries and not points, which is why MeetsPolicy
        // scales the request likewise.
        plan.split.hop_points *= goal_.EntriesPerPoint();
        latest_ = plan;

        const double points = static_cast<double>(plan.grid.hops) * plan.split.hop_points;
        return MeetsPolicy(points, covered_hz / points) ? Verdict::kAccepted : Verdict::kTooCoarse;
    }

    bool MeetsPolicy(double points, double step_hz) const {
        if (goal_.profile.PointsPolicy == PointsPolicy_Speed) {
            return step_hz < goal_.SpanHz() / kMinPointsInSpan;
        }
        const std::uint32_t requested = goal_.RequestedPoints() * goal_.EntriesPerPoint();
        // A finer step than requested also passes, however many points it brings.
        return kCloseToRequest.Contains(requested / points) || step_hz <= RequestedStepHz();
    }

    std::uint32_t UsableBins(std::uint32_t fft_size) const {
        // Rounded down for one side and doubled, so the count is even and lies evenly about the
        // centre.
        return 2 * Truncate<std::uint32_t>(fft_size * goal_.UsableFraction() / goal_.IfNarrowing());
    }

    double RequestedStepHz() const { return goal_.SpanHz() / goal_.profile.TracePoints; }

    const SearchGoal& goal_;
    StageWindow stages_;
    std::optional<std::uint32_t> host_fft_limit_;
    std::optional<HopPlan> latest_;
};

}  // namespace

std::optional<HopPlan> SearchHops(const ReceiverTraits& receiver, std::int64_t half_adc_rate_hz,
                                  const SWP_Profile& profile) {
    const SearchGoal goal{.profile = profile,
                          .half_adc_rate_hz = half_adc_rate_hz,
                          .hop_clock_hz = receiver.hop_clock_hz,
                          .usable_points = UsablePoints(receiver, profile.RBW)};
    // Written as a negation so that a span that is not a number is refused too.
    if (!(goal.SpanHz() > 0) || !kPlausibleRatesHz.Contains(half_adc_rate_hz)) return std::nullopt;

    const std::optional<std::uint32_t> host_fft_limit = HostFftLimit(profile);
    const StageWindow stages =
        ChooseStages(goal, receiver.narrow_sweep_if ? 1 : 0, host_fft_limit.value_or(kMaxInstrumentFftSize));
    if (profile.PointsPolicy == PointsPolicy_FineStep) return SearchFineStepHops(goal, stages);
    return FftSearch(goal, stages, host_fft_limit).Run();
}

}  // namespace vexo
