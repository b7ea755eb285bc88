/*
 * Checks the packing of window coefficients by unpacking them again. `Decode` rebuilds the
 * coefficients from a payload, and the tests compare them with the formula of the window, the
 * payload's size with the expected width, and extreme lengths with a refusal. The payload has a
 * width byte, four coefficients of 24 bits, then fourth differences of the given width.
 */
#include "core/device/window_packets.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vexo::test {
namespace {

// What the instrument does with the payload: the first `count` coefficients, by summing four times.
std::vector<int> Decode(const std::vector<std::uint8_t>& bytes, std::size_t count) {
    // Byte 0 holds the width, so the bits start at 8.
    std::size_t position = 8;
    const auto take = [&](std::size_t bits) {
        std::uint32_t value = 0;
        for (std::size_t bit = 0; bit < bits; ++bit, ++position) {
            value |= (bytes.at(position / 8) >> position % 8 & 1U) << bit;
        }
        // Moves the top bit of the field into the sign bit and back down, which extends the sign:
        // four bits of 0xF become -1.
        return static_cast<int>(value << (32 - bits)) >> (32 - bits);
    };

    // A braced list is evaluated from left to right, which matters because each `take` moves the
    // position on.
    std::vector window{take(24), take(24), take(24), take(24)};
    const std::size_t bits = bytes[0];
    for (std::size_t index = 4; index < count; ++index) {
        // The first packet has 96 bytes, 13 of them taken by the width and the four coefficients,
        // which leaves 83 bytes or 664 bits. A difference is not split between packets: with 16
        // bits 41 fit, and the 42nd starts at byte 96.
        if (index - 4 == 664 / bits) position = 96 * 8;
        window.push_back(take(bits) + 4 * window[index - 1] - 6 * window[index - 2] + 4 * window[index - 3] -
                         window[index - 4]);
    }
    return window;
}

TEST(WindowPackets, HaveTheNarrowestWidthThatServes) {
    const struct {
        std::uint8_t kind;
        std::uint32_t length;
        int bits;
        std::size_t bytes;
        int first_coefficient;
    } cases[] = {
        {0, 2048, 4, 523, -3532}, {1, 2048, 4, 523, 1812}, {0, 256, 8, 137, -3532},
        {0, 32, 24, 94, -3532},   {9, 32, 16, 95, 1812},   {0, 1, 4, 96, -3532},
    };
    // Length 2048 has 1024 coefficients, so 1020 differences of 4 bits make 510 bytes, and 13 more
    // give 523. Short windows still fill the first packet with whole differences: 27 of 24 bits
    // give 13 + 81 = 94.
    for (const auto& [kind, length, bits, bytes, first_coefficient] : cases) {
        SCOPED_TRACE(length);
        const std::vector payload = Device_BuildWindowCoefPackets(kind, length).value();
        EXPECT_EQ(payload[0], bits);
        EXPECT_EQ(payload.size(), bytes);
        EXPECT_EQ(Decode(payload, 4)[0], first_coefficient);
    }
    // 41 differences of 16 bits leave one byte of the first packet.
    EXPECT_EQ(Device_BuildWindowCoefPackets(0, 128).value().at(95), 0xFF);
}

TEST(WindowPackets, DecodeToTheWindow) {
    for (const std::uint32_t length : {32, 64, 128, 174, 175, 176, 256, 1001, 2048, 4096}) {
        // The window is symmetric, so just its first half is sent, with the middle coefficient if
        // the length is odd: 175 gives 88.
        const std::vector window = Decode(Device_BuildWindowCoefPackets(0, length).value(), (length + 1) / 2);
        for (std::size_t index = 0; index < window.size(); ++index) {
            const double x = 2 * std::numbers::pi * static_cast<double>(index) / (length - 1);
            const double flat_top = 0.21557895 - 0.41663158 * std::cos(x) + 0.277263158 * std::cos(2 * x) -
                                    0.083578947 * std::cos(3 * x) + 0.006947368 * std::cos(4 * x);
            // Scaled to the largest signed 24-bit number and cut towards zero; the match must be
            // exact.
            ASSERT_EQ(window[index], static_cast<int>(flat_top * 8'388'607)) << index << " of " << length;
        }
    }
}

TEST(WindowPackets, AnyLengthIsEncodedOrRefused) {
    for (std::uint32_t length = 0; length < 12; ++length) {
        EXPECT_TRUE(Device_BuildWindowCoefPackets(0, length));
    }
    // For ~0U, a half length computed as (length + 1) / 2 would wrap to 0 and look tiny.
    for (const std::uint32_t length : {9200U, 65'536U, ~0U}) {
        EXPECT_FALSE(Device_BuildWindowCoefPackets(0, length));
    }
}

}  // namespace
}  // namespace vexo::test
