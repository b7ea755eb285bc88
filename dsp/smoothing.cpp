#include "dsp/smoothing.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

#include "vexo/analysis.h"

namespace vexo {
namespace {

// Replaces each value by `reduce` of the original values around it.
template <typename Reduce>
void FilterCentred(std::span<float> values, std::size_t window, Reduce reduce) {
    if (window == 0) return;
    const std::vector<float> original(values.begin(), values.end());
    const std::size_t reach = window / 2;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t first = i - std::min(i, reach);
        const std::size_t end = std::min(i + window - reach, values.size());
        values[i] = reduce(std::span(original).subspan(first, end - first));
    }
}

// A NaN sorts last, so that the order stays a strict one.
bool SortsBefore(float a, float b) {
    return a < b || (std::isnan(b) && !std::isnan(a));
}

double Power(std::size_t base, std::size_t exponent) {
    return std::pow(static_cast<double>(base), static_cast<double>(exponent));
}

// One row for each coefficient, with its right-hand side in the last column.
using Equations = std::vector<std::vector<double>>;

Equations NormalEquations(std::span<const float> values, std::size_t terms) {
    Equations rows(terms, std::vector<double>(terms + 1));
    std::vector<double> powers(terms);
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t k = 0; k < terms; ++k) powers[k] = Power(i, k);
        for (std::size_t row = 0; row < terms; ++row) {
            for (std::size_t k = 0; k < terms; ++k) rows[row][k] += powers[k] * powers[row];
            rows[row].back() += values[i] * powers[row];
        }
    }
    return rows;
}

// Gaussian elimination. The matrix is positive definite, so it needs no pivoting.
std::optional<std::vector<float>> Solve(Equations rows) {
    const std::size_t terms = rows.size();
    for (std::size_t pivot = 0; pivot < terms; ++pivot) {
        if (rows[pivot][pivot] == 0) return std::nullopt;
        for (std::size_t row = pivot + 1; row < terms; ++row) {
            const double factor = rows[row][pivot] / rows[pivot][pivot];
            for (std::size_t k = pivot + 1; k <= terms; ++k) rows[row][k] -= factor * rows[pivot][k];
        }
    }
    std::vector<float> solution(terms);
    for (std::size_t row = terms; row-- > 0;) {
        double known = 0;
        for (std::size_t k = row + 1; k < terms; ++k) known += solution[k] * rows[row][k];
        solution[row] = static_cast<float>((rows[row].back() - known) / rows[row][row]);
    }
    return solution;
}

// The least-squares polynomial in the point index, constant term first.
std::optional<std::vector<float>> DSP_FitPolynomial(std::span<const float> values, std::size_t order) {
    if (order >= values.size()) return std::nullopt;
    // Sums that overflow have no solution. Seeing that first also keeps the matrix small.
    if (std::isinf(Power(values.size() - 1, 2 * order))) return std::nullopt;
    return Solve(NormalEquations(values, order + 1));
}

Status SmoothByPolynomial(std::span<float> values, std::size_t order) {
    const auto coefficients = DSP_FitPolynomial(values, order);
    if (!coefficients) return RC_Failed;
    std::vector<float> fitted(values.size());
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        for (std::size_t k = 0; k <= order; ++k) {
            fitted[i] = static_cast<float>((*coefficients)[k] * Power(i, k) + fitted[i]);
        }
        if (!std::isfinite(fitted[i])) return RC_Failed;
    }
    std::ranges::copy(fitted, values.begin());
    return RC_Ok;
}

}  // namespace

void DSP_SmoothMovingAverage(std::span<float> values, std::uint32_t window) {
    FilterCentred(values, window, [](std::span<const float> around) {
        return std::accumulate(around.begin(), around.end(), 0.0F) / static_cast<float>(around.size());
    });
}

void DSP_SmoothMedian(std::span<float> values, std::uint32_t window) {
    std::vector<float> sorted;
    FilterCentred(values, window, [&](std::span<const float> around) {
        sorted.assign(around.begin(), around.end());
        const auto lower_middle = sorted.begin() + (std::ssize(sorted) - 1) / 2;
        std::ranges::nth_element(sorted, lower_middle, SortsBefore);
        return *lower_middle;
    });
}

Status DSP_TraceSmooth(std::span<float> trace, std::int32_t method, std::uint32_t start, std::uint32_t window,
                       std::uint32_t order) {
    if (start >= trace.size()) return RC_Ok;
    const std::span<float> tail = trace.subspan(start);
    switch (method) {
        case SmoothMethod_MovingAverage: DSP_SmoothMovingAverage(tail, window); return RC_Ok;
        case SmoothMethod_Median: DSP_SmoothMedian(tail, window); return RC_Ok;
        case SmoothMethod_Polynomial: return SmoothByPolynomial(tail, order);
        default: return RC_Ok;
    }
}

}  // namespace vexo
