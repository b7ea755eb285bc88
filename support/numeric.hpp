#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace vexo {

// The one way from floating point to an integer: toward zero, saturating, and 0 for a NaN.
// A field that is meant to wrap takes static_cast<Narrow>(Truncate<std::int64_t>(value)).
template <std::integral Integer>
constexpr Integer Truncate(double value) {
    using Limits = std::numeric_limits<Integer>;
    if (value != value) return 0;
    if (value <= static_cast<double>(Limits::min())) return Limits::min();
    if (value >= static_cast<double>(Limits::max())) return Limits::max();
    return static_cast<Integer>(value);
}

// Like Truncate, but to the nearest integer, halves away from zero.
template <std::integral Integer>
Integer Nearest(double value) {
    return Truncate<Integer>(std::round(value));
}

template <std::unsigned_integral Integer>
constexpr Integer DivideRoundingUp(Integer dividend, std::type_identity_t<Integer> divisor) {
    return static_cast<Integer>(dividend / divisor + (dividend % divisor != 0 ? 1 : 0));
}

template <std::unsigned_integral Integer>
constexpr Integer RoundUpToMultiple(Integer value, std::type_identity_t<Integer> granule) {
    return DivideRoundingUp(value, granule) * granule;
}

template <std::floating_point... Values>
bool AnyNaN(Values... values) {
    return (std::isnan(values) || ...);
}

// NaN or an infinity: what no limit can stand in for.
template <std::floating_point... Values>
bool AnyNotFinite(Values... values) {
    return (!std::isfinite(values) || ...);
}

// `count` bits of a word, starting at bit `first`.
constexpr unsigned Bits(unsigned word, unsigned first, unsigned count = 1) {
    return (word >> first) & ((1U << count) - 1);
}

// The values that a setting may take, ends included.
template <typename T>
struct Range {
    T min;
    T max;

    // A NaN counts as too low. Should the ends cross, the minimum wins.
    constexpr T Clamp(T value) const {
        const T capped = value > max ? max : value;
        return capped >= min ? capped : min;
    }

    constexpr bool Contains(T value) const { return value >= min && value <= max; }
};

template <typename T>
Range(T, T) -> Range<T>;

// Holds a profile's selector to a range. An unsigned one compares as signed, so a host's -1 is too low.
template <std::integral Selector>
constexpr void ClampSelector(Selector& selector, Range<std::int32_t> range) {
    selector = static_cast<Selector>(range.Clamp(static_cast<std::int32_t>(selector)));
}

}  // namespace vexo
