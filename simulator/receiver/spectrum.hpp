#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "simulator/receiver/front_end.hpp"

namespace vexo::sim {

// A bin's magnitude over the frames. The two differ only under the detector that keeps both extremes.
struct Bin {
    float high = 0;
    float low = 0;
};

// The instrument's own FFT, worked out rather than run: each carrier through the downloaded window, and
// noise with the statistics that the frame rule leaves. Bins are listed from the lowest frequency up.
class InstrumentFft {
public:
    // What the bins hold before the noise is drawn, as magnitudes.
    struct Expectation {
        float carriers = 0;
        float noise = 0;
    };

    // Takes the downloaded window. Throws `Violation` without one, or for a shape that makes no sense.
    InstrumentFft(const FrontEnd& front_end, const FftShape& shape, const FrameRule& frames);

    // A magnitude over this is a level. The window is symmetric, so its two ends count as one sample.
    std::uint32_t Normaliser() const { return static_cast<std::uint32_t>(window_.size() - 1); }

    std::vector<Expectation> Expect(const Baseband& baseband, const FrontEnd::Flatness& flatness,
                                    std::size_t first_bin, std::size_t count) const;
    std::vector<Bin> Draw(std::span<const Expectation> expected, Random& random) const;

private:
    double WindowResponse(double bins_away) const;

    FftShape shape_;
    double bin_hz_;
    std::vector<double> window_;
    double noise_gain_;
    std::vector<Bin> noise_;  // draws of unit power, with the frames already combined
};

struct Point {
    Bin value;
    std::size_t position = 0;  // within the bins that were reduced to it
};

// 1 or 2. Throws `Violation` for an unknown detector.
std::size_t PointsPerCell(BinDetector detector);

// The bins are split into `cells` of `width`, but for the last of each half, which share what is left over.
bool CellsFit(std::size_t bins, std::size_t cells, std::size_t width);
std::vector<Point> Detect(std::span<const Bin> bins, BinDetector detector, std::size_t cells,
                          std::size_t width);

}  // namespace vexo::sim
