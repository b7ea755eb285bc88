/*
 * Solves the analyser's error model at one frequency and applies it. VNA_ComputeErrorTerms gets
 * three terms from the open, short and load readings and the fourth from the through; the two
 * correction functions take the resulting row to undo those errors. KitAt supplies the true values
 * for a frequency, and nothing is kept between calls.
 */
#include "transmit/vna/error_terms.hpp"

#include <cmath>

#include "core/calibration/lookup.hpp"
#include "support/numeric.hpp"
#include "vexo/vna.h"

namespace vexo {
namespace {

using Complex = std::complex<double>;

// These are the columns of a row of terms. Measured and kit rows have the same type, but their
// columns are the standards.
enum Term { kDirectivity, kSourceMatch, kReflectionTracking, kThroughTracking };

bool IsFinite(Complex value) {
    return std::isfinite(value.real()) && std::isfinite(value.imag());
}

}  // namespace

VnaCalRow VNA_ComputeErrorTerms(const VnaCalRow& measured, const VnaCalRow& kit) {
    const auto& [raw_open, raw_short, raw_load, raw_through] = measured;
    const auto& [true_open, true_short, true_load, true_through] = kit;

    // Differences between readings are free of the directivity, and their quotient of the tracking too.
    const Complex quotient = ((raw_load - raw_short) * (true_short - true_open)) /
                             ((raw_short - raw_open) * (true_load - true_short));
    // With true values 1, -1 and 0 for open, short and load, and readings equal to them, the
    // quotient is 1, the match 0, the tracking 1 and the directivity 0.
    const Complex match = (1.0 - quotient) / (true_open - true_load * quotient);
    const Complex tracking = (raw_load - raw_short) * (1.0 - match * true_load) * (1.0 - match * true_short) /
                             (true_load - true_short);
    const Complex directivity = raw_load - (true_load * tracking) / (1.0 - match * true_load);

    VnaCalRow terms = kNeutralTerms;
    // The three reflection terms are solved together, so they are taken together or not at all.
    // One unmeasured standard, or a division by zero between equal readings, leaves all three
    // neutral.
    if (IsFinite(directivity) && IsFinite(match) && IsFinite(tracking)) {
        terms[kDirectivity] = directivity;
        terms[kSourceMatch] = match;
        terms[kReflectionTracking] = tracking;
    }
    // CorrectTransmission divides by this term, so a zero reading keeps the neutral value. The
    // through does not depend on the reflection standards.
    if (IsFinite(raw_through) && raw_through != 0.0) terms[kThroughTracking] = raw_through;
    return terms;
}

Complex CorrectReflection(Complex raw, const VnaCalRow& terms) {
    const Complex reflected = raw - terms[kDirectivity];
    // With directivity 0.1, tracking 0.9 and source match 0.2, a true 0.5 is read as 0.6. Here 0.5
    // / (0.9 + 0.2 * 0.5) gives 0.5 again.
    return reflected / (terms[kReflectionTracking] + terms[kSourceMatch] * reflected);
}

Complex CorrectTransmission(Complex raw, const VnaCalRow& terms, const VnaCalRow& kit) {
    return raw / terms[kThroughTracking] * kit[VNA_Standard_Through];
}

VnaCalRow KitAt(const VnaCalTable& kit, double frequency_hz) {
    if (kit.rows.empty()) return kIdealKit;
    const double row = (frequency_hz - static_cast<double>(kit.start_hz)) / static_cast<double>(kit.step_hz);
    // The fraction is cut off, not interpolated: for a kit starting at 10 MHz in 1 MHz steps, 12.7
    // MHz takes row 2. Beyond the table the last row is used.
    return AtOrLast(kit.rows, Truncate<std::size_t>(row));
}

}  // namespace vexo
