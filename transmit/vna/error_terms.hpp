// The analyser's error model at one frequency.
//
// A reflection G is measured as  directivity + tracking G / (1 - source match G),  and a transmission as
// itself times the through's reading over the through's true value.
#pragma once

#include <complex>

#include "core/calibration/vna_table.hpp"

namespace vexo {

// From the raw ratios of the four standards and their true values. A standard that has not been measured
// is NaN. The terms that have no finite solution are neutral.
VnaCalRow VNA_ComputeErrorTerms(const VnaCalRow& measured, const VnaCalRow& kit);

std::complex<double> CorrectReflection(std::complex<double> raw, const VnaCalRow& terms);
std::complex<double> CorrectTransmission(std::complex<double> raw, const VnaCalRow& terms,
                                         const VnaCalRow& kit);

// The row at or below a frequency, or the nearest end. An empty kit is an ideal one.
VnaCalRow KitAt(const VnaCalTable& kit, double frequency_hz);

}  // namespace vexo
