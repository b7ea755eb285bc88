/*
 * Finds tones and the products they make as point indices, and reads frequencies and levels back
 * through those indices. For the third order, it walks the trace for two tones, places the
 * products by index arithmetic and then looks for peaks nearby. For the second order, it takes the
 * two highest local maxima and searches from the sum of their indices on. Phase noise is read
 * relative to the highest point, at the requested offsets. Nothing is kept between calls.
 */
#include "dsp/analysis/tones.hpp"

#include <algorithm>
#include <optional>

#include "support/numeric.hpp"

namespace vexo {
namespace {

// Signed, because a product can fall before the trace's start.
using Index = std::ptrdiff_t;
using Levels = std::span<const float>;

constexpr float kToneDropDb = 70;
constexpr Index kProductReach = 5;
constexpr float kWeakestCarrierDbm = -200;

// Both are 0 if there is no tone.
struct Tone {
    Index peak;
    // The point where the fall was seen, from which the search for the next tone starts.
    Index end;
};

// The highest point from `start` on, as soon as the trace has fallen far enough below it.
Tone FindTone(Levels levels, Index start) {
    Index peak = start;
    // The level at i can raise the peak before the one at i + 1 is compared with it, so a steep
    // fall right after the peak counts. A trace that ends before such a fall gives {0, 0},
    // whatever peak was seen.
    for (Index i = start + 1; i + 1 < std::ssize(levels); ++i) {
        if (levels[i] > levels[peak]) peak = i;
        if (levels[peak] - levels[i + 1] > kToneDropDb) return {peak, i + 1};
    }
    return {};
}

// Looks for something higher than `best` around it, and goes on for as long as it keeps finding it.
Index Climb(Levels levels, Index best) {
    // The start stays fixed, but the end follows `best`: from 80 the loop covers 75 to 84, a
    // higher point at 83 takes the end to 87, and one at 76 pulls it in to 80.
    for (Index i = std::max<Index>(best - kProductReach, 0);
         i < std::min(best + kProductReach, std::ssize(levels)); ++i) {
        if (levels[i] > levels[best]) best = i;
    }
    return best;
}

struct Products {
    Index lower;
    Index upper;
};

// Moves the products from where the tones put them to the peaks nearby. Once either is close to an end
// of the trace, only one that is close to its end moves.
Products Refine(Levels levels, Products expected) {
    const Index size = std::ssize(levels);
    if (expected.lower > kProductReach && expected.upper >= 0 && expected.upper + kProductReach < size) {
        return {Climb(levels, expected.lower), Climb(levels, expected.upper)};
    }

    // A product before the trace's start is put at point 0 and climbs from there.
    Index lower = std::max<Index>(expected.lower, 0);
    if (lower <= kProductReach) lower = Climb(levels, lower);

    Index upper = expected.upper >= 0 && expected.upper < size ? expected.upper : size - 1;
    // The first condition keeps `upper - kProductReach` from going negative, which would become a
    // huge index in the unsigned argument below.
    if (upper >= kProductReach && upper + kProductReach >= size) {
        const auto highest = static_cast<Index>(DSP_FindMaxPoint(levels, upper - kProductReach, size));
        if (levels[highest] > levels[upper]) upper = highest;
    }
    return {lower, upper};
}

// The first of the highest points that stand above both their neighbours, leaving out `taken`.
std::optional<std::size_t> HighestLocalMaximum(Levels levels, std::optional<std::size_t> taken) {
    std::optional<std::size_t> best;
    for (std::size_t i = 1; i + 1 < levels.size(); ++i) {
        // Both comparisons are strict, so a flat top of two equal points is no candidate. With
        // `taken` empty, the first test holds for every i.
        const bool candidate = i != taken && levels[i] > levels[i - 1] && levels[i] > levels[i + 1];
        if (candidate && (!best || levels[i] > levels[*best])) best = i;
    }
    return best;
}

// Gives point 0 if no level is above kWeakestCarrierDbm.
std::size_t FindCarrier(Levels levels) {
    std::size_t carrier = 0;
    float highest = kWeakestCarrierDbm;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] > highest) {
            highest = levels[i];
            carrier = i;
        }
    }
    return carrier;
}

// Needs three points for the step between frequencies. The level is that of a measured point, with
// no interpolation.
std::optional<float> LevelAtOffset(const Trace& trace, std::size_t carrier, double offset_hz) {
    const auto& [frequencies, levels] = trace;
    const double position =
        static_cast<double>(carrier) + std::trunc(offset_hz / (frequencies[2] - frequencies[1]));
    // The limit is size - 2 because the point after `position` is read too. The check is made on
    // the double, before it becomes an unsigned index.
    if (!Range{0.0, static_cast<double>(trace.size() - 2)}.Contains(position)) return std::nullopt;
    const auto point = Truncate<std::size_t>(position);
    const double target = frequencies[carrier] + offset_hz;
    return frequencies[point] < target && target < frequencies[point + 1] ? levels[point] : levels[point + 1];
}

}  // namespace

Status DSP_TraceAnalysis_IM3(const Trace& trace, DSP_IM3Result& result) {
    if (trace.size() < 2) return RC_Failed;
    const auto& [frequencies, levels] = trace;
    const Tone first = FindTone(levels, 0);
    const Tone second = FindTone(levels, first.end);
    // Tones at points 100 and 120 put the products at 80 and 140.
    const Products expected{2 * first.peak - second.peak, 2 * second.peak - first.peak};
    if (expected.lower >= std::ssize(levels)) return RC_Failed;
    const auto [lower, upper] = Refine(levels, expected);

    const float first_dbm = levels[first.peak];
    const float second_dbm = levels[second.peak];
    const float weaker_dbm = std::min(first_dbm, second_dbm);
    // The ratios are negative for products below the weaker tone. IP3 starts from the first tone
    // and the higher product: -10 dBm and -70 dBm give -10 + 60 / 2 = 20 dBm.
    result = {.Tone1Freq = frequencies[first.peak],
              .Tone2Freq = frequencies[second.peak],
              .LowerProductFreq = frequencies[lower],
              .UpperProductFreq = frequencies[upper],
              .Tone1Level = first_dbm,
              .Tone2Level = second_dbm,
              .ToneDifference = first_dbm - second_dbm,
              .LowerProductRatio = levels[lower] - weaker_dbm,
              .UpperProductRatio = levels[upper] - weaker_dbm,
              .IP3 = first_dbm + (first_dbm - std::max(levels[lower], levels[upper])) / 2};
    return RC_Ok;
}

Status DSP_TraceAnalysis_IM2(const Trace& trace, DSP_IM2Result& result) {
    const auto& [frequencies, levels] = trace;
    const auto stronger = HighestLocalMaximum(levels, std::nullopt);
    const auto weaker = HighestLocalMaximum(levels, stronger);
    if (!stronger || !weaker) return RC_Failed;
    // Indices add up as frequencies do only if point 0 lies at 0 Hz.
    const std::size_t sum = *stronger + *weaker;
    if (sum >= trace.size()) return RC_TraceEdgeMissing;

    const std::size_t product = DSP_FindMaxPoint(levels, sum, trace.size());
    // std::minmax returns references here, which stay valid because both optionals outlive them.
    const auto [lower, upper] = std::minmax(*stronger, *weaker);
    // ProductRatio is positive for a product below the stronger tone, the opposite sign to the
    // third-order ratios. A weaker tone at -20 dBm and a product at -80 dBm give an IP2 of 40 dBm.
    result = {.LowerToneFreq = frequencies[lower],
              .UpperToneFreq = frequencies[upper],
              .ProductFreq = frequencies[product],
              .LowerToneLevel = levels[lower],
              .UpperToneLevel = levels[upper],
              .ToneDifference = levels[lower] - levels[upper],
              .ProductRatio = levels[*stronger] - levels[product],
              .IP2 = 2 * levels[*weaker] - levels[product]};
    return RC_Ok;
}

// An offset outside the trace gets 0 and turns the status to RC_TraceEdgeMissing, but the other
// offsets are still filled in.
Status DSP_TraceAnalysis_PhaseNoise(const Trace& trace, std::span<const double> offsets_hz,
                                    double& carrier_hz, std::span<float> dbc) {
    if (trace.size() < 3) return RC_Failed;
    const std::size_t carrier = FindCarrier(trace.levels);
    carrier_hz = trace.frequencies[carrier];
    Status status = RC_Ok;
    for (std::size_t i = 0; i < offsets_hz.size(); ++i) {
        const auto level = LevelAtOffset(trace, carrier, offsets_hz[i]);
        dbc[i] = level ? *level - trace.levels[carrier] : 0;
        if (!level) status = RC_TraceEdgeMissing;
    }
    return status;
}

}  // namespace vexo
