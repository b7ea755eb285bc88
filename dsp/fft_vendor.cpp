/*
 * Computes transforms with a vendor library that is looked for at run time, so the program starts
 * without it too. Loading resolves six functions into a shared table, and each plan keeps that
 * table alive for as long as it calls through it. A plan owns one block of the library's memory,
 * which is both its input and its output.
 */
#include <dlfcn.h>

#include <new>
#include <utility>

#include "dsp/fft_plan.hpp"

namespace vexo {

struct VendorFftLibrary {
    // Closes the library when the last copy goes, after which the pointers below dangle.
    std::shared_ptr<void> module;
    void* (*allocate)(std::size_t bytes, int alignment);
    void (*release)(void* block);
    long (*create_descriptor)(void** descriptor, int domain, long size);
    long (*commit_descriptor)(void* descriptor);
    long (*compute_forward)(void* descriptor, void* samples);
    long (*free_descriptor)(void** descriptor);
};

namespace {

constexpr const char* kLibraryName = "libmkl.so";
constexpr int kAlignment = 64;
constexpr int kComplexDomain = 32;

template <typename Function>
bool Resolve(void* module, const char* name, Function*& function) {
    // `Function` is deduced from the field that is passed in, so the signature declared there must
    // match the library's.
    function = reinterpret_cast<Function*>(dlsym(module, name));
    return function != nullptr;
}

// Transforms in place.
class VendorPlan final : public FftPlan {
public:
    VendorPlan(std::shared_ptr<const VendorFftLibrary> library, std::size_t size)
        : library_(std::move(library)) {
        void* const block = library_->allocate(size * sizeof(std::complex<float>), kAlignment);
        if (block == nullptr) throw std::bad_alloc();
        samples_ = {static_cast<std::complex<float>*>(block), size};
        // The block arrives as raw memory; this begins the samples' lifetime and sets them to
        // zero.
        std::ranges::uninitialized_value_construct(samples_);
        library_->create_descriptor(&descriptor_, kComplexDomain, static_cast<long>(size));
        library_->commit_descriptor(descriptor_);
    }

    ~VendorPlan() override {
        // Both calls need the library loaded. It is, because `library_` is destroyed only after
        // this body has run.
        library_->free_descriptor(&descriptor_);
        library_->release(samples_.data());
    }

    std::span<std::complex<float>> Input() override { return samples_; }

    std::span<const std::complex<float>> Execute() override {
        library_->compute_forward(descriptor_, samples_.data());
        return samples_;
    }

private:
    std::shared_ptr<const VendorFftLibrary> library_;
    std::span<std::complex<float>> samples_;
    void* descriptor_ = nullptr;
};

}  // namespace

std::shared_ptr<const VendorFftLibrary> LoadVendorFftLibrary() {
    void* const module = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return nullptr;
    // From here on the handle has an owner, so giving up on an incomplete library also closes it.
    VendorFftLibrary library{.module = std::shared_ptr<void>(module, dlclose)};
    const bool complete = Resolve(module, "MKL_malloc", library.allocate) &&
                          Resolve(module, "MKL_free", library.release) &&
                          Resolve(module, "DftiCreateDescriptor_s_1d", library.create_descriptor) &&
                          Resolve(module, "DftiCommitDescriptor", library.commit_descriptor) &&
                          Resolve(module, "DftiComputeForward", library.compute_forward) &&
                          Resolve(module, "DftiFreeDescriptor", library.free_descriptor);
    return complete ? std::make_shared<const VendorFftLibrary>(std::move(library)) : nullptr;
}

std::unique_ptr<FftPlan> MakeVendorPlan(std::shared_ptr<const VendorFftLibrary> library, std::size_t size) {
    return std::make_unique<VendorPlan>(std::move(library), size);
}

}  // namespace vexo
