#pragma once

#include <cstdint>
#include <vector>

namespace vexo::fuzz {

// A new array for one argument of one call. The sanitizer guards both its ends.
template <typename T>
class Array {
public:
    explicit Array(std::size_t size = 1) : values_(size) {}
    operator T*() && { return values_.data(); }

private:
    std::vector<T> values_;
};

using Doubles = Array<double>;
using Floats = Array<float>;

// Reads samples that the library has lent.
inline void Use(const void* samples, std::size_t bytes) {
    const auto* first = static_cast<const std::uint8_t*>(samples);
    static std::vector<std::uint8_t> copy;
    copy.assign(first, first + bytes);
}

}  // namespace vexo::fuzz
