#include "transmit/vna/tone_meter.hpp"

#include <algorithm>
#include <bit>

#include "dsp/window.hpp"
#include "transmit/vna/vna_hardware_config.hpp"

namespace vexo {
namespace {

// Counted down from the top in bins of the unpadded length, so it may lie beside the tone. Both channels
// are read at the same place, which keeps their ratio.
std::size_t ToneBin(std::size_t samples) {
    return std::bit_ceil(samples) - samples * kVnaToneOffsetHz / kVnaSampleRateHz - 1;
}

}  // namespace

ToneMeter::ToneMeter(std::size_t samples_per_point)
    : window_(samples_per_point), fft_(std::bit_ceil(samples_per_point)), bin_(ToneBin(samples_per_point)) {
    DSP_GetWindowCoefficient(WindowType_FlatTop, window_);
}

std::complex<double> ToneMeter::Measure(Bytes channel) {
    const std::span<std::complex<float>> input = fft_.Input();
    const std::size_t samples = channel.size() / kVnaSampleBytes;
    for (std::size_t index = 0; index < samples; ++index) {
        input[index] = std::complex<float>(SampleAt(channel, index) * window_[index]);
    }
    std::ranges::fill(input.subspan(samples), 0.0F);
    return fft_.Execute()[bin_];
}

}  // namespace vexo
