/*
 * Builds frames from words and compares them whole with the expected layout: the head mark, the
 * counts, filler, data and tail mark, each mark and count in a slot one sample wide.
 */
#include "transmit/sig/stream_frame.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace vexo::test {
namespace {

using Words = std::vector<std::uint32_t>;
constexpr std::uint32_t kHead = 0xEB90EB90;
constexpr std::uint32_t kTail = 0x81378137;

Words Framed(std::uint32_t words_per_sample, std::uint32_t header, std::uint32_t tail, const Words& data) {
    const std::vector<std::uint8_t> frame =
        SIG_BuildStreamFrame({reinterpret_cast<const std::uint8_t*>(data.data()), 4 * data.size()},
                             {true, words_per_sample, header, tail});
    Words words(frame.size() / 4);
    std::memcpy(words.data(), frame.data(), frame.size());
    return words;
}

TEST(StreamFrame, PutsEachValueInASlotAndTheDataBetweenThem) {
    EXPECT_EQ(Framed(1, 20, 8, {7, 8, 9, 10}), (Words{kHead, 1, 4, 1, 0, 7, 8, 9, 10, 0, kTail}));
    // The fifth word is half a sample. It stays behind, and its room is padding.
    EXPECT_EQ(Framed(2, 40, 16, {7, 8, 9, 10, 11}),
              (Words{kHead, 0, 1, 0, 2, 0, 1, 0, 0, 0, 7, 8, 9, 10, 0, 0, kTail, 0, 0}));
}

TEST(StreamFrame, GrowsToHoldTheSlotsThatItMustHave) {
    // With four words to a sample, 20 header bytes hold one whole slot and 8 tail bytes none. The
    // counts are these less the 4 and 1 slots that must be there: 1 - 4 = -3 and 0 - 1 = -1.
    EXPECT_EQ(Framed(4, 20, 8, {7, 8, 9, 10}),
              (Words{kHead, 0, 0, 0, -3U, 0, 0, 0, 1, 0, 0, 0, -1U, 0, 0, 0, 7, 8, 9, 10, kTail, 0, 0, 0}));
}

TEST(StreamFrame, FillerOfAnyLengthIsZeros) {
    Words expected((16404 + 16392) / 4);
    expected[0] = kHead;
    expected[1] = expected[3] = 4097;
    expected.back() = kTail;
    EXPECT_EQ(Framed(1, 16404, 16392, {}), expected);
}

}  // namespace
}  // namespace vexo::test
