/*
 * Picks a chain of decimating stages whose factors multiply to the requested one, and passes
 * blocks through it. The first stage writes to a buffer owned by the bank, and the later ones
 * overwrite that buffer with their shorter results. The filters keep samples between calls, so a
 * new stream needs a reset.
 */
#include "dsp/ddc/decim_bank.hpp"

#include "dsp/ddc/filter_tables.hpp"
#include "support/numeric.hpp"

namespace vexo {

DecimBank::DecimBank(std::uint32_t factor) : factor_(factor) {
    switch (factor) {
        case 1: break;
        case 2: first_.emplace(kFir2, 2); break;
        case 4: first_.emplace(kFir4, 4); break;
        case 8:
            first_.emplace(kFir4Pre, 4);
            last_.emplace(kFir2, 2);
            break;
        case 16:
            first_.emplace(kFir8, 8);
            last_.emplace(kFir2, 2);
            break;
        case 32:
            first_.emplace(kFir16, 16);
            last_.emplace(kFir2, 2);
            break;
        case 64:
            first_.emplace(kFir16, 16);
            last_.emplace(kFir4, 4);
            break;
        default:
            // The CIC takes what the two filters leave, factor / 32; the second undoes its droop.
            first_.emplace(kFir16, 16);
            last_.emplace(kFir2Comp, 2);
            // Must come after the other two, whose factors it reads. A total of 128 leaves 4 for
            // the CIC, and 65536 leaves 2048.
            middle_.emplace(factor / (first_->Factor() * last_->Factor()));
    }
}

void DecimBank::Reset() {
    if (first_) first_->Reset();
    if (middle_) middle_->Reset();
    if (last_) last_->Reset();
}

std::span<Sample> DecimBank::Run(const SampleBlock& block, std::uint32_t original_format) {
    // At a factor of 1 there is no first stage, and value() throws.
    FirDecimator& first = first_.value();
    const std::size_t room = DivideRoundingUp(block.count, first.Factor());
    // The buffer only grows, so shorter blocks later on reuse its memory.
    if (output_.size() < room) output_.resize(room);

    std::span<Sample> samples = first.Run(block, output_);
    if (middle_) samples = middle_->Run(samples, original_format);
    if (last_) samples = last_->Run(SampleBlock::Of(samples), output_);
    return samples;
}

}  // namespace vexo
