#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dsp/ddc/sample_block.hpp"

namespace vexo {

// What an oscillator adds to its 32-bit phase for each sample. Frequencies beyond half the rate alias.
std::uint32_t PhaseStep(double frequency_hz, double sample_rate_hz);

// Multiplies a stream by -j e^(j phase), which moves its spectrum up by the oscillator's frequency.
class Mixer {
public:
    // Sets the frequency and restarts the phase. It is cheap enough to do for every point of a trace.
    void Tune(double offset_hz, double sample_rate_hz);
    void Reset() { phase_ = 0; }

    // An offset of 0 switches the mixer off.
    bool IsOn() const { return on_; }

    // The result lives until the next call.
    std::span<Sample> Run(const SampleBlock& block);

    // The format that the samples of `block` had before they came through this mixer, if they did.
    std::uint32_t OriginalFormat(const SampleBlock& block) const {
        return block.data == output_.data() ? input_format_ : block.format;
    }

private:
    bool on_ = false;
    std::uint32_t phase_ = 0;
    std::uint32_t phase_step_ = 0;
    std::uint32_t input_format_ = IQDataFormat_Float;
    std::vector<Sample> oscillator_;  // one turn of (cos, sin): 2 MiB, so the first run builds it
    std::vector<Sample> output_;
};

}  // namespace vexo
