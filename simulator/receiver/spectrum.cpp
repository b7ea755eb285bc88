/*
 * Works out what an FFT would show without running one. Expect gives the magnitudes of carriers
 * and noise in each bin, Draw joins them with random noise, and Detect reduces the bins to points,
 * cell by cell. The constructor fills a table of noise draws under the frame rule, so Draw has
 * only to pick entries, and one result of Expect can serve many lines. Detect does not check its
 * split, so callers have to make sure that CellsFit would hold.
 */
#include "simulator/receiver/spectrum.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <numeric>
#include <utility>

#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

// Amplitudes come in 16-bit codes, and eight more bits make them 24-bit ones: 100 becomes 25600.
constexpr double kTo24Bits = 256;
constexpr std::size_t kMaxFftSize = 2048;
constexpr std::size_t kNoiseDraws = 1024;
constexpr int kMaxFramesDrawn = 8;  // more would cost time and change the noise little

// A carrier is followed this far, in widths of an unpadded bin. Beyond, both windows are 90 dB down.
constexpr double kReach = 8;

// The power of complex Gaussian noise is exponentially distributed, and minus the logarithm of a
// uniform number draws from that with a mean of 1. Uniform stays above 0, so the logarithm is
// finite. Powers are averaged and the root comes last.
float DrawFrame(const FrameRule& rule, Random& random) {
    const int averages =
        rule.averaging == Averaging::kPower ? std::min<int>(rule.averages, kMaxFramesDrawn) : 1;
    double power = 0;
    for (int i = 0; i < averages; ++i) power -= std::log(random.Uniform());
    return static_cast<float>(std::sqrt(power / averages));
}

// Frames of 0.8, 1.4 and 0.8 give 1.4 and 0.8 as the two extremes, 1.0 as the average, and 0.8,
// the last, by default.
Bin DrawCombined(const FrameRule& rule, Random& random) {
    const int count = std::min<int>(rule.frames, kMaxFramesDrawn);
    float last = 0;
    float sum = 0;
    Bin extremes{0, HUGE_VALF};
    for (int i = 0; i < count; ++i) {
        last = DrawFrame(rule, random);
        sum += last;
        extremes = {std::max(extremes.high, last), std::min(extremes.low, last)};
    }
    const float mean = sum / static_cast<float>(count);
    switch (rule.detector) {
        case FrameDetector::kMaximumAndMinimum: return extremes;
        case FrameDetector::kMaximum: return {extremes.high, extremes.high};
        case FrameDetector::kMinimum: return {extremes.low, extremes.low};
        case FrameDetector::kAverage: return {mean, mean};
        default: return {last, last};
    }
}

// Runs while shape_ is initialised, before bin_hz_ divides by the size and the window is taken. A
// window longer than one sample keeps Normaliser above 0.
const FftShape& Checked(const FftShape& shape) {
    Require(std::has_single_bit(shape.size) && shape.size <= kMaxFftSize, "no such FFT size");
    Require(shape.window_length > 1 && shape.window_length <= shape.size, "the window does not fit the FFT");
    Require(shape.bins > 0 && shape.bins <= shape.size, "the FFT does not have that many bins");
    return shape;
}

Bin RootMeanSquare(std::span<const Bin> cell) {
    double high = 0;
    double low = 0;
    for (const Bin& bin : cell) {
        high += double{bin.high} * bin.high;
        low += double{bin.low} * bin.low;
    }
    const auto count = static_cast<double>(cell.size());
    return {static_cast<float>(std::sqrt(high / count)), static_cast<float>(std::sqrt(low / count))};
}

void DetectCell(std::span<const Bin> cell, BinDetector detector, std::vector<Point>& points) {
    const std::size_t middle = cell.size() / 2;
    const auto highest = [&] { return std::ranges::max_element(cell, {}, &Bin::high) - cell.begin(); };
    const auto lowest = [&] { return std::ranges::min_element(cell, {}, &Bin::low) - cell.begin(); };
    const auto take = [&](std::size_t position) { points.push_back({cell[position], position}); };
    const auto take_in_order = [&](std::size_t one, std::size_t other) {
        // Two points are due even if both searches hit one bin. The bin below then fills in, or
        // the cell's last if there is none: bin 2 twice gives 1 and 2, and bin 0 twice in a cell
        // of 5 gives 0 and 4.
        if (one == other) other = one > 0 ? one - 1 : cell.size() - 1;
        take(std::min(one, other));
        take(std::max(one, other));
    };
    switch (detector) {
        case BinDetector::kMinimum: return take(lowest());
        case BinDetector::kSample: return take(middle);
        case BinDetector::kMaximum: return take(highest());
        case BinDetector::kRms: return points.push_back({RootMeanSquare(cell), middle});
        case BinDetector::kMaximumAndSample: return take_in_order(highest(), middle);
        case BinDetector::kMaximumAndMinimum: return take_in_order(highest(), lowest());
    }
}

std::size_t EdgeWidth(std::size_t bins, std::size_t cells, std::size_t width) {
    // The two edge cells halve what the others leave, and an odd bin is dropped: 1001 bins in 5
    // cells of 300 leave 101, so 50 each.
    return cells <= 2 ? width : (bins - (cells - 2) * width) / 2;
}

}  // namespace

InstrumentFft::InstrumentFft(const FrontEnd& front_end, const FftShape& shape, const FrameRule& frames)
    : shape_(Checked(shape)),
      bin_hz_(front_end.Config().SampleRateHz() / static_cast<double>(shape.size)),
      window_(front_end.State().tables.TakeWindow(shape.window_length)),
      noise_gain_(std::sqrt(std::inner_product(window_.begin(), window_.end(), window_.begin(), 0.0))),
      noise_(kNoiseDraws) {
    for (Bin& draw : noise_) draw = DrawCombined(frames, front_end.State().random);
}

// The window is symmetric, so its transform about its middle is a sum of cosines.
double InstrumentFft::WindowResponse(double bins_away) const {
    const double step = 2 * std::numbers::pi * bins_away / static_cast<double>(shape_.size);
    const double start = -step * static_cast<double>(window_.size() - 1) / 2;
    const double twice_cosine = 2 * std::cos(step);
    double previous = std::cos(start - step);
    double cosine = std::cos(start);
    double sum = 0;
    for (const double coefficient : window_) {
        sum += coefficient * cosine;
        // Each cosine follows from the two before it, as cos(a + s) = 2 cos(s) cos(a) - cos(a -
        // s), which saves a library call per coefficient. The new value is computed before the
        // exchange, from the old pair.
        previous = std::exchange(cosine, twice_cosine * cosine - previous);
    }
    return sum;
}

std::vector<InstrumentFft::Expectation> InstrumentFft::Expect(const Baseband& baseband,
                                                              const FrontEnd::Flatness& flatness,
                                                              std::size_t first_bin,
                                                              std::size_t count) const {
    // Padding narrows the bins but not the window's lobes, so the reach in bins grows: a window of
    // 1024 in an FFT of 2048 gives 8 * 2048 / 1024 = 16.
    const double reach = kReach * static_cast<double>(shape_.size) / static_cast<double>(window_.size());
    const std::size_t centre_bin = shape_.bins / 2;

    std::vector<Expectation> expected(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double bin = static_cast<double>(first_bin + i) - static_cast<double>(centre_bin);
        double power = 0;
        for (const Carrier& carrier : baseband.carriers) {
            const double bins_away = bin - carrier.offset_hz / bin_hz_;
            if (std::abs(bins_away) < reach) {
                // Carriers add as powers, so their phases do not matter, nor does the sign of the
                // response.
                power += std::pow(carrier.amplitude * WindowResponse(bins_away), 2);
            }
        }
        const double gain = kTo24Bits * flatness.At(bin * bin_hz_);
        expected[i] = {static_cast<float>(gain * std::sqrt(power)),
                       static_cast<float>(gain * baseband.noise_rms * noise_gain_)};
    }
    return expected;
}

std::vector<Bin> InstrumentFft::Draw(std::span<const Expectation> expected, Random& random) const {
    std::vector<Bin> bins(expected.size());
    std::ranges::transform(expected, bins.begin(), [&](const Expectation& bin) {
        const auto with_noise = [&](float draw) {
            const double noise = double{bin.noise} * draw;
            // Carriers of 300 and noise of 400 with a draw of 1 give 500. Noise can raise a bin
            // but not lower it.
            return static_cast<float>(std::sqrt(double{bin.carriers} * bin.carriers + noise * noise));
        };
        const Bin& draw = noise_[(random.Bits() >> 32) % kNoiseDraws];
        return Bin{with_noise(draw.high), with_noise(draw.low)};
    });
    return bins;
}

std::size_t PointsPerCell(BinDetector detector) {
    switch (detector) {
        case BinDetector::kMinimum:
        case BinDetector::kSample:
        case BinDetector::kMaximum:
        case BinDetector::kRms: return 1;
        case BinDetector::kMaximumAndSample:
        case BinDetector::kMaximumAndMinimum: return 2;
    }
    // Reached by a value outside the enumeration. Detect comes here before DetectCell, which would
    // add no points for such a value.
    throw Violation("unknown bin detector");
}

bool CellsFit(std::size_t bins, std::size_t cells, std::size_t width) {
    // The 2 leaves at least one bin for each edge cell.
    return cells > 0 && width > 0 && (cells <= 2 ? cells * width : (cells - 2) * width + 2) <= bins;
}

std::vector<Point> Detect(std::span<const Bin> bins, BinDetector detector, std::size_t cells,
                          std::size_t width) {
    const std::size_t edge_width = EdgeWidth(bins.size(), cells, width);
    std::vector<Point> points;
    points.reserve(cells * PointsPerCell(detector));
    for (std::size_t cell = 1; cell <= cells; ++cell) {
        // The edges are the last cells of the two halves: 5 cells of 300 in 1001 bins run 300, 50,
        // 300, 300, 50.
        const std::size_t taken = cell == cells / 2 || cell == cells ? edge_width : width;
        DetectCell(bins.first(taken), detector, points);
        bins = bins.subspan(taken);
    }
    return points;
}

}  // namespace vexo::sim
