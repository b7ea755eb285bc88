// What lies behind Fft: one kind of plan for each library that can compute a transform.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <span>

namespace vexo {

// A forward transform of one size, with its buffers.
class FftPlan {
public:
    FftPlan() = default;
    FftPlan(const FftPlan&) = delete;
    FftPlan& operator=(const FftPlan&) = delete;
    virtual ~FftPlan() = default;

    virtual std::span<std::complex<float>> Input() = 0;
    virtual std::span<const std::complex<float>> Execute() = 0;
};

struct VendorFftLibrary;

// Null if the library is absent or lacks a function.
std::shared_ptr<const VendorFftLibrary> LoadVendorFftLibrary();

std::unique_ptr<FftPlan> MakeVendorPlan(std::shared_ptr<const VendorFftLibrary> library, std::size_t size);
std::unique_ptr<FftPlan> MakeLiquidPlan(std::size_t size);

}  // namespace vexo
