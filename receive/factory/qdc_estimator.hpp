// The IQ imbalance of a block, from the amplitude and the phase that one tone has in I and in Q.
//
// Stored calibration files were made with exactly this arithmetic, its precisions and truncations included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/calibration/iq_imbalance.hpp"
#include "dsp/fft.hpp"
#include "vexo/cal.h"

namespace vexo {

// Blocks are interleaved pairs, I first.
using IqPairs = std::span<const std::int16_t>;

class QdcEstimator {
public:
    enum class DcOffset { kRemoved, kKept };

    struct Estimate {
        QdcTerms terms;        // neutral if I or Q is silent
        std::size_t tone_bin;  // its distance from the centre, on whichever side
    };

    // For blocks of `samples` pairs, at least 2.
    QdcEstimator(std::size_t samples, const FftBackend& backend);

    Estimate CAL_QDC_Estimate(IqPairs block, DcOffset offset);

    // The windowed spectrum of the block with its imbalance taken out. It lasts until the next call.
    std::span<const std::complex<float>> CorrectedSpectrum(IqPairs block, const QdcTerms& terms, float scale);

private:
    // `component` is 0 for I and 1 for Q.
    std::span<const std::complex<float>> SpectrumOf(IqPairs block, std::size_t component, DcOffset offset);

    std::vector<double> window_;
    Fft fft_;
};

// RC_Failed for a stream without two samples.
[[nodiscard]] Status CAL_QDC_GetOptParam(const IQStream& stream, CAL_QDCOptParam& result);

}  // namespace vexo
