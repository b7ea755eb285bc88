/*
 * Keeps the downloaded tables as raw bytes under their codes and decodes fields at each lookup.
 * `Load` checks sizes alone, so the contents are judged by the method that reads them. Views
 * handed out point into the stored bytes and last until that code is loaded again or erased. The
 * band from `BandAt` is the index that `Flags` and `Gain` expect; the window is decoded once and
 * removed.
 */
#include "simulator/receiver/tables.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "simulator/protocol.hpp"
#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

constexpr std::uint8_t kSmoothedGroupB = 246;
constexpr std::array<std::uint8_t, 8> kGroupA{241, 242, 243, 248, 249, 250, 251, 252};
constexpr std::array<std::uint8_t, 2> kGroupB{244, 245};

constexpr std::size_t kMaxBands = 30;
constexpr const char* kNoFlatness = "an IF flatness table is missing";

// The window and the mask vary in length but may not be empty, which lets the window's first byte
// be read without a further check. A code with no known size is refused.
bool Fits(std::uint8_t code, std::size_t bytes) {
    if (code == kWindowTable || code == kMaskTable) return bytes > 0;
    return TableBytes(code) != 0 && bytes == TableBytes(code);
}

std::size_t BandOffset(std::size_t band) {
    return 8 + 32 * band;
}

// Reads the lowest bit first and extends the sign: four set bits make 15, and 15 − 16 = −1.
std::int64_t SignedBits(ByteView bytes, std::size_t first_bit, std::size_t width) {
    Require(first_bit + width <= 8 * bytes.size(), "the window table is too short");
    std::int64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t bit = first_bit + i;
        value |= std::int64_t{bytes[bit / 8] >> bit % 8 & 1} << i;
    }
    return value >> (width - 1) != 0 ? value - (std::int64_t{1} << width) : value;
}

// Four whole coefficients, then fourth differences: some in the first block, the rest from the second on.
std::vector<std::int64_t> DecodeHalfWindow(ByteView table, std::size_t count) {
    constexpr std::size_t kWhole = 4;
    constexpr std::size_t kWholeBits = 24;
    constexpr std::size_t kLeadBits = 8 + kWhole * kWholeBits;
    constexpr std::size_t kBlockBits = 8 * 96;
    const std::size_t width = table.front();
    Require(width == 4 || width == 8 || width == 16 || width == 24, "unknown width in the window table");
    const std::size_t in_first_block = (kBlockBits - kLeadBits) / width;

    // The first block is cut short only when nothing follows it; else its room left over is filled with ones.
    const std::size_t residues = count > kWhole ? count - kWhole : 0;
    const std::size_t first_block_bits = kLeadBits + in_first_block * width;
    const std::size_t expected_bytes = residues <= in_first_block
                                           ? first_block_bits / 8
                                           : kBlockBits / 8 + ((residues - in_first_block) * width + 7) / 8;
    // A half window of 100 at 24 bits has 96 residues, 69 of them after the first block: 96 + 207
    // = 303 bytes.
    Require(table.size() == expected_bytes, "the window table has the wrong length");
    if (residues > in_first_block) {
        const ByteView filler = table.subspan(first_block_bits / 8, (kBlockBits - first_block_bits) / 8);
        Require(std::ranges::all_of(filler, [](std::uint8_t byte) { return byte == 0xFF; }),
                "the first block of the window table is not filled with ones");
    }

    std::vector<std::int64_t> half(count);
    for (std::size_t i = 0; i < std::min(count, kWhole); ++i) {
        half[i] = SignedBits(table, 8 + i * kWholeBits, kWholeBits);
    }
    for (std::size_t i = kWhole; i < count; ++i) {
        const std::size_t residue = i - kWhole;
        // The second block starts at bit 768 whatever the filler: at 24 bits, residue 27 lies
        // there, not at 752.
        const std::size_t bit = residue < in_first_block ? kLeadBits + residue * width
                                                         : kBlockBits + (residue - in_first_block) * width;
        // Undoes the fourth difference: after 0, 1, 4, 9 a residue of 0 gives 36 − 24 + 4 − 0 =
        // 16.
        half[i] =
            SignedBits(table, bit, width) + 4 * half[i - 1] - 6 * half[i - 2] + 4 * half[i - 3] - half[i - 4];
        // Errors grow from step to step, so the bound also keeps the sums far from overflow.
        Require(std::abs(half[i]) <= 1 << (kWholeBits - 1), "the window table runs out of range");
    }
    return half;
}

}  // namespace

bool Tables::Load(std::uint8_t code, ByteView table) {
    if (!Fits(code, table.size())) return false;
    by_code_[code] = ToBytes(table);
    return true;
}

void Tables::ForgetStrategies() {
    by_code_.erase(kGainStrategyTable);
    by_code_.erase(kFrequencyStrategyTable);
}

ByteView Tables::Find(std::uint8_t code, const char* otherwise) const {
    const auto found = by_code_.find(code);
    Require(found != by_code_.end(), otherwise);
    return found->second;
}

ByteView Tables::FrequencyStrategy() const {
    return Find(kFrequencyStrategyTable, "the frequency strategy is missing");
}

ByteView Tables::GainStrategy() const {
    return Find(kGainStrategyTable, "the gain strategy is missing");
}

// Takes the first band whose upper edge lies above the frequency. One exactly on an edge belongs
// to the next band, and one above them all to the last.
std::size_t Tables::BandAt(double frequency_hz) const {
    const ByteView strategy = FrequencyStrategy();
    const std::size_t bands = strategy[0];
    Require(bands > 0 && bands <= kMaxBands, "the frequency strategy has no valid band count");
    for (std::size_t band = 0; band < bands; ++band) {
        if (static_cast<double>(Get<std::int64_t>(strategy, BandOffset(band) + 16)) > frequency_hz) {
            return band;
        }
    }
    return bands - 1;
}

BandFlags Tables::Flags(std::size_t band) const {
    return {Get<std::uint32_t>(FrequencyStrategy(), BandOffset(band) + 28)};
}

// States are rows of 30 bands, however many are in use: state 2, band 5 is entry 65, its step at
// byte 444 + 260 = 704. `band` must stay below 30, or the next state's row is read.
GainState Tables::Gain(std::size_t gain_state, std::size_t band) const {
    const ByteView strategy = GainStrategy();
    Require(gain_state < strategy[0], "the gain strategy has no such state");
    const std::size_t entry = gain_state * kMaxBands + band;
    const GainState gain{.steps = Get<std::uint8_t>(strategy, 6 + entry),
                         .step_db = Get<float>(strategy, 444 + 4 * entry),
                         .top_db = Get<float>(strategy, 1164 + 4 * entry)};
    Require(gain.steps > 0 && gain.step_db > 0, "the gain strategy has no steps for a band");
    return gain;
}

// Rows hold 16 columns: row 2, column 3 is at byte 188 + 4 · 35 = 328.
double Tables::Compensation(std::size_t if_row, std::size_t if_column) const {
    return Get<float>(GainStrategy(), 188 + 4 * (16 * if_row + if_column));
}

ByteView Tables::GroupA(std::size_t table) const {
    return Find(kGroupA.at(table), kNoFlatness);
}

ByteView Tables::GroupB(std::size_t table) const {
    return Find(kGroupB.at(table), kNoFlatness);
}

ByteView Tables::SmoothedGroupB() const {
    return Find(kSmoothedGroupB, kNoFlatness);
}

// Clamps the point to the IF, turns it by half the table because the centre comes first, and reads
// three bytes, lowest first.
std::uint32_t Tables::FlatnessAt(ByteView table, double point) {
    const auto nearest = static_cast<std::size_t>(std::lround(std::clamp(point, 0.0, kIfPoints - 1.0)));
    const std::size_t offset = 3 * ((nearest + kIfPoints / 2) % kIfPoints);
    return table[offset] | table[offset + 1] << 8 | table[offset + 2] << 16;
}

std::vector<double> Tables::TakeWindow(std::size_t length) {
    constexpr double kFullScale = (1 << 23) - 1;
    // An odd length shares its middle: 5 coefficients come from 3, the last written twice to the
    // same place.
    const auto half = DecodeHalfWindow(Find(kWindowTable, "the window table is missing"), (length + 1) / 2);
    // Erased after decoding, since `Find` returned a view of the stored bytes.
    by_code_.erase(kWindowTable);

    std::vector<double> window(length);
    for (std::size_t i = 0; i < half.size(); ++i) {
        window[i] = window[length - 1 - i] = static_cast<double>(half[i]) / kFullScale;
    }
    return window;
}

ByteView Tables::Mask() const {
    const auto found = by_code_.find(kMaskTable);
    return found == by_code_.end() ? ByteView{} : found->second;
}

}  // namespace vexo::sim
