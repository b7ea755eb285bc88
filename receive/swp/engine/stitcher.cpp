#include "receive/swp/engine/stitcher.hpp"

#include <algorithm>
#include <utility>

namespace vexo {
namespace {

// Bin i of `acquisition` has the frequency of bin i + `shift` of `earlier`. A minimum stays with its maximum.
void KeepLower(const Magnitudes& earlier, std::size_t shift, Magnitudes& acquisition) {
    const std::size_t shared = acquisition.values.size() - shift;
    for (std::size_t bin = 0; acquisition.HasMinima() && bin < shared; ++bin) {
        if (acquisition.values[bin] > earlier.values[bin + shift]) {
            acquisition.minima[bin] = earlier.minima[bin + shift];
        }
    }
    for (std::size_t bin = 0; bin < shared; ++bin) {
        acquisition.values[bin] = std::min(acquisition.values[bin], earlier.values[bin + shift]);
    }
}

}  // namespace

bool Stitcher::SWP_StitchOverlap(Magnitudes& acquisition) {
    if (acquisition.HasMinima() != lowest_.HasMinima()) Restart();
    if (overlaps_ > 0) KeepLower(lowest_, acquisition.values.size() / sub_bands_, acquisition);
    std::swap(lowest_, acquisition);
    overlaps_ = std::min(overlaps_ + 1, sub_bands_);
    return overlaps_ == sub_bands_;
}

}  // namespace vexo
