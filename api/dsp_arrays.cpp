// Windows, generators and array operations. None needs a handle.

#include "api/guard.hpp"
#include "dsp/arrays.hpp"
#include "dsp/noise.hpp"
#include "dsp/window.hpp"
#include "vexo/dsp.h"

using namespace vexo;

void DSP_GetWindowCoefficient(uint32_t type, int32_t count, double* window) {
    // A negative count would turn into a huge span length, so it leaves before the span is made.
    if (count <= 0) return;
    Guarded({window}, [&] { vexo::DSP_GetWindowCoefficient(type, std::span(window, count)); });
}

void DSP_Windowing(int32_t format, const void* samples, const double* window, uint32_t count, double* out) {
    Guarded({ArrayOf(samples, count), ArrayOf(window, count), ArrayOf(out, count)}, [&] {
        // The output has two values for each sample, so `out` needs twice the count. Widening
        // before the multiplication matters: 3000000000 doubled would wrap in 32 bits.
        vexo::DSP_Windowing(format, samples, {window, count}, {out, 2 * std::size_t{count}});
    });
}

void DSP_GetWhiteGaussianNoise(uint32_t count, float* out) {
    Guarded({ArrayOf(out, count)}, [&] { vexo::DSP_GetWhiteGaussianNoise({out, count}); });
}

void DSP_GenerateSineWaveform(float* out, const DSP_Sine* sine) {
    // Checked ahead of the guard, because building its list already reads sine->Points.
    if (sine == nullptr) return;
    Guarded({ArrayOf(out, sine->Points)}, [&] {
        vexo::DSP_GenerateSineWaveform(*sine, {out, sine->Points});
    });
}

void DSP_NCO_Execute(const DSP_Sine* sine, float* i, float* q) {
    if (sine == nullptr) return;
    Guarded({ArrayOf(i, sine->Points), ArrayOf(q, sine->Points)}, [&] {
        vexo::DSP_NCO_Execute(*sine, {i, sine->Points}, {q, sine->Points});
    });
}

void DSP_Convolution(const float* a, const float* b, uint32_t a_count, uint32_t b_count, float* out) {
    // Signed, so that a negative count from the host writes nothing.
    const auto count = static_cast<int32_t>(a_count + b_count - 1);
    // The full convolution has a + b - 1 values, so 5 and 3 give 7. The separate sign checks are
    // needed because counts of -1 and 5 give a plausible 3. Two zero counts give -1 and stop here.
    if (count < 1 || static_cast<int32_t>(a_count) < 0 || static_cast<int32_t>(b_count) < 0) return;
    Guarded({ArrayOf(a, a_count), ArrayOf(b, b_count), ArrayOf(out, count)}, [&] {
        vexo::DSP_Convolution({a, a_count}, {b, b_count}, std::span(out, count));
    });
}

void DSP_Decimate(const uint32_t* in, uint32_t* out, uint64_t count, uint32_t factor) {
    // Must come before the guard, whose list already divides by the factor.
    if (factor == 0) return;
    // The division drops an incomplete last group: 10 values with a factor of 4 give 2. If the
    // count is below the factor, nothing is written and `out` may be null.
    Guarded({ArrayOf(in, count), ArrayOf(out, count / factor)}, [&] {
        vexo::DSP_Decimate({in, count}, factor, {out, count / factor});
    });
}
