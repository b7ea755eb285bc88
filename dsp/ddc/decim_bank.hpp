#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dsp/ddc/cic_decimator.hpp"
#include "dsp/ddc/fir_decimator.hpp"
#include "dsp/ddc/sample_block.hpp"

namespace vexo {

// Lowers a stream's sample rate by a power of two, in at most three stages.
class DecimBank {
public:
    static constexpr std::uint32_t kMaxFactor = 65536;

    // `factor` is a power of two up to kMaxFactor. At 1 there are no stages, and the bank must not run.
    explicit DecimBank(std::uint32_t factor = 1);

    std::uint32_t Factor() const { return factor_; }

    void Reset();

    // `original_format` is the IQDataFormat that the stream began in. The result lives until the next call.
    std::span<Sample> Run(const SampleBlock& block, std::uint32_t original_format);

private:
    std::uint32_t factor_;
    std::optional<FirDecimator> first_;
    std::optional<CicDecimator> middle_;
    std::optional<FirDecimator> last_;
    std::vector<Sample> output_;  // the first stage writes it, and the others work on it in place
};

}  // namespace vexo
