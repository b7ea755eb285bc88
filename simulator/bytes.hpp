// The simulator's own little-endian access. Going out of bounds throws, which fails the test.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace vexo::sim {

// Get and Put do no byte swapping, so a record's little-endian fields come out right only on a
// host of that order.
static_assert(std::endian::native == std::endian::little, "values are copied as they lie in memory");

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

template <typename T>
concept Scalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

template <Scalar T>
T Get(ByteView bytes, std::size_t offset) {
    // The whole value has to fit: in 4 bytes, a 4-byte T can be read at offset 0, while offset 1
    // gives 5 > 4 and throws.
    if (offset + sizeof(T) > bytes.size()) throw std::out_of_range("read past the end of a record");
    T value;
    // Copied rather than cast, since a field's offset need not be aligned for T.
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

template <Scalar T>
void Put(std::span<std::uint8_t> bytes, std::size_t offset, T value) {
    if (offset + sizeof(T) > bytes.size()) throw std::out_of_range("write past the end of a record");
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

template <Scalar T>
void Append(Bytes& bytes, T value) {
    // Grown first, so that Put finds room: 2 bytes appended to 3 make 5, written at offset 3.
    bytes.resize(bytes.size() + sizeof(T));
    Put(bytes, bytes.size() - sizeof(T), value);
}

// `more` must not view `bytes` itself, as growing may move the storage it points into.
inline void Append(Bytes& bytes, ByteView more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

inline Bytes ToBytes(ByteView view) {
    return {view.begin(), view.end()};
}

}  // namespace vexo::sim
