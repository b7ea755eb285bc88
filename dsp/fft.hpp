#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>

#include "dsp/fft_plan.hpp"

namespace vexo {

// Which library computes transforms. The vendor's stays loaded while a copy or a transform uses it.
class FftBackend {
public:
    // The vendor library if the loader finds a complete one, else liquid-dsp.
    static FftBackend Best() { return FftBackend(LoadVendorFftLibrary()); }
    static FftBackend Liquid() { return FftBackend(nullptr); }

    std::unique_ptr<FftPlan> Plan(std::size_t size) const {
        return vendor_ ? MakeVendorPlan(vendor_, size) : MakeLiquidPlan(size);
    }

private:
    explicit FftBackend(std::shared_ptr<const VendorFftLibrary> vendor) : vendor_(std::move(vendor)) {}

    std::shared_ptr<const VendorFftLibrary> vendor_;
};

// The squared magnitude of a bin.
inline float BinPower(std::complex<float> bin) {
    return bin.real() * bin.real() + bin.imag() * bin.imag();
}

// An unscaled forward transform of `size` points, at least 2. Transforms share nothing, so threads may
// make and run their own without a lock.
class Fft {
public:
    explicit Fft(std::size_t size, const FftBackend& backend = FftBackend::Best())
        : plan_(backend.Plan(size)) {}

    // Fill all of it before every Execute, which may overwrite it.
    std::span<std::complex<float>> Input() { return plan_->Input(); }

    // The bins in natural order, DC first. They last until the input is next written.
    std::span<const std::complex<float>> Execute() { return plan_->Execute(); }

private:
    std::unique_ptr<FftPlan> plan_;
};

}  // namespace vexo
