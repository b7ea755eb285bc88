// Little-endian fields at byte offsets.
//
// A record that goes both ways states its layout once, and the same function encodes and decodes it:
//
//     void Layout(auto& field, auto& record) {
//         field(0, record.count);
//         field(4, record.frequencies);
//     }
//
// Lengths from outside are checked where they are decoded. The checks here are the net beneath those:
// an access outside the bytes throws, and the exported call returns RC_Failed.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <type_traits>

namespace vexo {

static_assert(std::endian::native == std::endian::little,
              "hosts get their samples exactly as the instrument sent them, so the byte orders must agree");

using Bytes = std::span<const std::uint8_t>;
using MutableBytes = std::span<std::uint8_t>;

// Numbers, enumerations and arrays of them. A struct has padding, and needs a layout of its own.
template <typename T>
inline constexpr bool kIsWireField = std::is_arithmetic_v<T> || std::is_enum_v<T>;
template <>
inline constexpr bool kIsWireField<bool> = false;
template <typename T, std::size_t N>
inline constexpr bool kIsWireField<std::array<T, N>> = kIsWireField<T>;

template <typename T>
concept WireField = kIsWireField<T>;

template <typename Byte>
std::span<Byte> CheckedSlice(std::span<Byte> bytes, std::size_t offset, std::size_t size) {
    if (offset > bytes.size() || size > bytes.size() - offset) {
        throw std::out_of_range("field outside record");
    }
    return bytes.subspan(offset, size);
}

class WireReader {
public:
    explicit WireReader(Bytes bytes) : bytes_(bytes) {}

    template <WireField T>
    void operator()(std::size_t offset, T& field) const {
        std::memcpy(&field, Slice(offset, sizeof field).data(), sizeof field);
    }

    template <WireField T>
    T Get(std::size_t offset) const {
        T field;
        (*this)(offset, field);
        return field;
    }

    Bytes Slice(std::size_t offset, std::size_t size) const { return CheckedSlice(bytes_, offset, size); }

private:
    Bytes bytes_;
};

class WireWriter {
public:
    explicit WireWriter(MutableBytes bytes) : bytes_(bytes) {}

    template <WireField T>
    void operator()(std::size_t offset, const T& field) const {
        std::memcpy(CheckedSlice(bytes_, offset, sizeof field).data(), &field, sizeof field);
    }

    void Copy(std::size_t offset, Bytes source) const {
        std::ranges::copy(source, CheckedSlice(bytes_, offset, source.size()).begin());
    }

private:
    MutableBytes bytes_;
};

// Piece number `index` of `bytes` cut into pieces of `size`. The last piece may be shorter.
inline Bytes Chunk(Bytes bytes, std::size_t index, std::size_t size) {
    const std::size_t start = std::min(index * size, bytes.size());
    return bytes.subspan(start, std::min(size, bytes.size() - start));
}

}  // namespace vexo
