// Stands in for the vendor's FFT library, and aborts if it is called in a way that the real one forbids.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "dsp/liquid.hpp"

#define STAND_IN_API extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kComplexDomain = 32;

struct Descriptor {
    std::vector<std::complex<float>> input;
    std::vector<std::complex<float>> output;
    fftplan plan = nullptr;
};

std::atomic<int> transforms_run;

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

STAND_IN_API int StandIn_TransformsRun() {
    return transforms_run;
}

STAND_IN_API void* MKL_malloc(std::size_t bytes, int alignment) {
    void* block = nullptr;
    return posix_memalign(&block, alignment, bytes) == 0 ? block : nullptr;
}

STAND_IN_API void MKL_free(void* block) {
    std::free(block);
}

STAND_IN_API long DftiCreateDescriptor_s_1d(Descriptor** descriptor, int domain, long size) {
    Require(domain == kComplexDomain && size > 0);
    *descriptor = new Descriptor;
    (*descriptor)->input.resize(size);
    (*descriptor)->output.resize(size);
    return 0;
}

STAND_IN_API long DftiCommitDescriptor(Descriptor* descriptor) {
    auto& [input, output, plan] = *descriptor;
    Require(plan == nullptr);
    plan = fft_create_plan(static_cast<unsigned>(input.size()), input.data(), output.data(),
                           LIQUID_FFT_FORWARD, 0);
    return 0;
}

STAND_IN_API long DftiComputeForward(Descriptor* descriptor, std::complex<float>* samples) {
    auto& [input, output, plan] = *descriptor;
    Require(plan != nullptr);
    std::copy_n(samples, input.size(), input.begin());
    fft_execute(plan);
    std::ranges::copy(output, samples);
    ++transforms_run;
    return 0;
}

#ifndef STAND_IN_INCOMPLETE
STAND_IN_API long DftiFreeDescriptor(Descriptor** descriptor) {
    fft_destroy_plan((*descriptor)->plan);
    delete *descriptor;
    *descriptor = nullptr;
    return 0;
}
#endif
