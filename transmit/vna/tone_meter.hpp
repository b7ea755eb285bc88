#pragma once

#include <complex>
#include <cstddef>
#include <vector>

#include "dsp/fft.hpp"
#include "support/wire.hpp"

namespace vexo {

// Pair `index` of a channel's samples, as the instrument sent them.
inline std::complex<double> SampleAt(Bytes channel, std::size_t index) {
    const auto pair = WireReader(channel).Get<std::array<std::int16_t, 2>>(index * 2 * sizeof(std::int16_t));
    return {static_cast<double>(pair[0]), static_cast<double>(pair[1])};
}

// Finds the amplitude and phase of the analyser's source in one channel, up to a factor that is the same
// for both and cancels in their ratio.
class ToneMeter {
public:
    explicit ToneMeter(std::size_t samples_per_point);

    // `channel` has no more samples than were planned for. Any that it lacks count as zero.
    std::complex<double> Measure(Bytes channel);

private:
    std::vector<double> window_;
    Fft fft_;
    std::size_t bin_;
};

}  // namespace vexo
