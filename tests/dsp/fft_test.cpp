#include "dsp/fft.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "tests/harness/signals.hpp"

namespace vexo::test {
namespace {

// Checks that tones of known size and phase land in their bins and nowhere else.
void ExpectTransforms(Fft& fft) {
    const std::size_t size = fft.Input().size();
    const std::complex<double> phasor(0.6, -0.8);
    for (const std::size_t bin : {size / 7, size - 1}) {
        for (std::size_t k = 0; k < size; ++k) {
            const double turns = static_cast<double>(k * bin % size) / static_cast<double>(size);
            fft.Input()[k] = phasor * std::polar(1.0 / static_cast<double>(size), kTwoPi * turns);
        }
        const std::span bins = fft.Execute();
        double worst = 0;
        for (std::size_t k = 0; k < size; ++k) {
            worst = std::max(worst, std::abs(std::complex<double>(bins[k]) - (k == bin ? phasor : 0)));
        }
        EXPECT_LT(worst, 2e-6) << "size " << size << ", bin " << bin;
    }
}

TEST(Fft, TransformsEveryKindOfSize) {
    for (const std::size_t size : {2, 16, 17, 1000, 1009, 4096}) {
        Fft fft(size);
        ExpectTransforms(fft);
    }
}

TEST(Fft, LargePrimeFactorsNeedNoLongPlanning) {
    for (const std::size_t size : {2 * 4099, 100'003}) {
        Fft fft(size, FftBackend::Liquid());
        ExpectTransforms(fft);
    }
}

TEST(Fft, VendorLibraryServesOnlyIfCompleteAndIsReleasedAtClose) {
    const char* const variable = std::getenv("VEXO_TEST_VENDOR_FFT");  // NOLINT(concurrency-mt-unsafe)
    const std::string_view stand_in = variable != nullptr ? variable : "";
    void* const module = dlopen("libmkl.so", RTLD_NOW);
    const auto transforms_run = [&] {
        void* const counter = module != nullptr ? dlsym(module, "StandIn_TransformsRun") : nullptr;
        EXPECT_EQ(counter == nullptr, stand_in.empty());
        return counter != nullptr ? reinterpret_cast<int (*)()>(counter)() : 0;
    };
    const int before = transforms_run();

    DspState* dsp = nullptr;
    DSP_FFT_Config config{};
    std::uint32_t points = 0;
    double rbw_ratio = 0;
    ASSERT_EQ(::DSP_Open(&dsp), RC_Ok);
    ASSERT_EQ(::DSP_FFT_Configuration(&dsp, &config, &config, &points, &rbw_ratio), RC_Ok);
    auto values = IqTone<float>(0, 1, config.SamplePts);
    const IQStream stream = StreamOf(values);
    std::vector<double> frequencies(points);
    std::vector<float> levels(points);
    EXPECT_EQ(::DSP_FFT_IQSToSpectrum(&dsp, &stream, frequencies.data(), levels.data()), RC_Ok);
    Fft(16, FftBackend::Liquid()).Execute();
    EXPECT_EQ(transforms_run() - before, stand_in == "complete" ? 1 : 0);

    if (module != nullptr) dlclose(module);
    EXPECT_EQ(::DSP_Close(&dsp), RC_Ok);
    EXPECT_EQ(dlopen("libmkl.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}  // namespace
}  // namespace vexo::test
