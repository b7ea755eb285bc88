#pragma once

#include <memory>
#include <span>
#include <vector>

#include "dsp/ddc/sample_block.hpp"

struct resamp_crcf_s;

namespace vexo {

// Lowers a stream's sample rate by a factor below 2, with liquid-dsp's polyphase resampler.
class Resampler {
public:
    // `rate` is output samples for each input sample. Designing the filter takes tens of milliseconds; at a
    // rate of 1 there is none, and the resampler must not run.
    explicit Resampler(float rate = 1);

    float Rate() const { return rate_; }

    void Reset();

    // The result lives until the next call.
    std::span<Sample> Run(const SampleBlock& block);

private:
    struct Destroy {
        void operator()(resamp_crcf_s* filter) const;
    };

    float rate_;
    std::unique_ptr<resamp_crcf_s, Destroy> filter_;
    std::vector<Sample> input_;
    std::vector<Sample> output_;
};

}  // namespace vexo
