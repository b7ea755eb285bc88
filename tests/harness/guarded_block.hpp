// A host's array of exactly the room that it was told to keep, with guard bytes beyond it that a write past
// the room spoils. The guard is as large as the room and a page more, so that even a write of twice the room
// shows as a spoilt guard rather than as a damaged heap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vexo::test {

class GuardedBlock {
public:
    static constexpr std::uint8_t kUntouched = 0xEE;

    explicit GuardedBlock(std::size_t room) : room_(room), bytes_(2 * room + kPageBytes, kUntouched) {}

    void* Data() { return bytes_.data(); }
    void Clear() { std::ranges::fill(bytes_, kUntouched); }
    std::span<const std::uint8_t> Room() const { return std::span(bytes_).first(room_); }
    bool GuardIsIntact() const {
        return std::ranges::all_of(std::span(bytes_).subspan(room_), [](auto b) { return b == kUntouched; });
    }

private:
    static constexpr std::size_t kPageBytes = 4096;
    std::size_t room_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vexo::test
