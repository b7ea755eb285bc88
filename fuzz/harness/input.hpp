// An input is a run of values as they lie in memory. Input takes them out, and Seed puts them in.
#pragma once

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/wire.hpp"

namespace vexo::fuzz {

class Input {
public:
    explicit Input(Bytes bytes) : rest_(bytes) {}

    bool Empty() const { return rest_.empty(); }

    // What the input lacks is zeros.
    template <typename T>
    requires std::is_trivially_copyable_v<T> T Take() {
        T value{};
        const Bytes taken = Chunk(rest_, 0, sizeof value);
        std::ranges::copy(taken, reinterpret_cast<std::uint8_t*>(&value));
        rest_ = rest_.subspan(taken.size());
        return value;
    }

    // The first byte of eight chooses among `count` things. The others keep what follows aligned.
    std::size_t Choice(std::size_t count) { return Take<std::uint64_t>() % 256 % count; }

    // A choice, and a second one from the next byte of the same eight, which Choice() leaves alone.
    std::pair<std::size_t, std::size_t> Choices(std::size_t count, std::size_t second_count) {
        const auto word = Take<std::uint64_t>();
        return {word % 256 % count, word / 256 % 256 % second_count};
    }

    std::string_view RestAsText() {
        const Bytes rest = std::exchange(rest_, {});
        return {reinterpret_cast<const char*>(rest.data()), rest.size()};
    }

private:
    Bytes rest_;
};

class Seed {
public:
    template <typename... Values>
    Seed& Add(const Values&... values) {
        (AddBytes({reinterpret_cast<const std::uint8_t*>(&values), sizeof values}), ...);
        return *this;
    }

    Seed& AddChoice(std::size_t index) { return Add(std::uint64_t{index}); }
    Seed& AddChoices(std::size_t index, std::size_t second) {
        return Add(std::uint64_t{index + 256 * second});
    }

    Seed& AddText(std::string_view text) {
        return AddBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }

    Seed& AddBytes(Bytes bytes) {
        for (const std::uint8_t byte : bytes) bytes_.push_back(byte);
        return *this;
    }

    Bytes Contents() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vexo::fuzz
