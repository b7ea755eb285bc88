/*
 * Runs a stream through liquid-dsp's resampler, whose state carries over from block to block until
 * a reset. Each block is converted to floats in `input_` and filtered into `output_`, and the
 * result covers only the samples that this call produced.
 */
#include "dsp/ddc/resampler.hpp"

#include <new>

#include "dsp/liquid.hpp"

namespace vexo {
namespace {

constexpr unsigned kSemiLength = 100;
constexpr float kAttenuationDb = 100;
constexpr unsigned kPhases = 64;

}  // namespace

void Resampler::Destroy::operator()(resamp_crcf_s* filter) const {
    resamp_crcf_destroy(filter);
}

Resampler::Resampler(float rate) : rate_(rate) {
    if (rate == 1) return;
    // The cut-off is half the output rate, as a fraction of the input rate: at a rate of 0.8 it is
    // 0.4.
    filter_.reset(resamp_crcf_create(rate, kSemiLength, rate / 2, kAttenuationDb, kPhases));
    if (!filter_) throw std::bad_alloc();
}

void Resampler::Reset() {
    if (filter_) resamp_crcf_reset(filter_.get());
}

std::span<Sample> Resampler::Run(const SampleBlock& block) {
    if (input_.size() <= block.count) {
        // Room to spare, because equal blocks leave the bank with lengths that differ by one.
        output_.resize(block.count + 2);
        input_.resize(block.count + 2);
    }
    block.Read(0, std::span(input_).first(block.count));
    unsigned produced = 0;
    resamp_crcf_execute_block(filter_.get(), input_.data(), static_cast<unsigned>(block.count),
                              output_.data(), &produced);
    return {output_.data(), produced};
}

}  // namespace vexo
