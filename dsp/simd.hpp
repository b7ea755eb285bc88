// What the fast kernels are written with.
#pragma once

#include <cstddef>

// Compiles a function twice, for any x86-64 processor and for those with `feature`, and lets the loader
// pick. Use it on file-local functions only: clang 14 cannot call a clone from another file. ThreadSanitizer
// instruments the code that picks, which runs before the sanitizer is ready, so there it does nothing.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VEXO_THREAD_SANITIZER
#endif
#endif
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(VEXO_THREAD_SANITIZER)
#define VEXO_CLONED_FOR(feature) __attribute__((target_clones(feature, "default")))
#else
#define VEXO_CLONED_FOR(feature)
#endif

namespace vexo {

// Four samples, I and Q interleaved as they are in memory.
using SampleVector = float __attribute__((vector_size(32)));
inline constexpr std::size_t kVectorSamples = 4;

}  // namespace vexo
