#pragma once

// liquid-dsp takes std::complex for its samples only if it has seen this header first.
#include <complex>

// clang-format off
#include <liquid/liquid.h>
// clang-format on
