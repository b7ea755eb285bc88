// A window is symmetric and smooth, so only its first half is sent, and that as fourth-order differences:
//
//     byte 0      bits per difference: 4, 8, 16 or 24
//     bytes 1-12  the first four coefficients, 24 bits each
//     then        as many differences as the first 96-byte packet holds, zeros for any that are lacking
//     then        if there are more: 0xFF up to the end of that packet, and the rest of them
#include "core/device/window_packets.hpp"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "dsp/angles.hpp"
#include "dsp/window.hpp"
#include "support/numeric.hpp"

namespace vexo {
namespace {

constexpr std::size_t kPacketBytes = 96;
constexpr std::size_t kMaxPackets = 24;
constexpr std::size_t kOrder = 4;
constexpr unsigned kCoefficientBits = 24;
constexpr double kFullScale = (1 << (kCoefficientBits - 1)) - 1;
constexpr std::uint8_t kFiller = 0xFF;

// Longer windows overflow the packets even at four bits a difference.
constexpr std::size_t kMaxLength = 2 * (kMaxPackets * kPacketBytes * 2);

// Padded with zeros to the four that are always sent.
std::vector<std::int32_t> HalfWindow(std::uint8_t kind, std::uint32_t length) {
    std::vector<std::int32_t> coefficients;
    for (std::uint32_t index = 0; index < DivideRoundingUp(length, 2); ++index) {
        const double angle = kTwoPi * index / std::max(length - 1, 1U);
        coefficients.push_back(Truncate<std::int32_t>(WindowValue(kind, angle) * kFullScale));
    }
    coefficients.resize(std::max(coefficients.size(), kOrder));
    return coefficients;
}

std::vector<std::int32_t> Differences(std::vector<std::int32_t> values) {
    for (std::size_t pass = 0; pass < kOrder; ++pass) {
        for (std::size_t index = 0; index + 1 < values.size(); ++index) {
            values[index] = values[index + 1] - values[index];
        }
        values.pop_back();
    }
    return values;
}

unsigned BitsToHold(std::span<const std::int32_t> values) {
    for (const unsigned bits : {4U, 8U, 16U}) {
        const auto fits = [bits](std::int32_t value) { return std::abs(value) < (1 << (bits - 1)); };
        if (std::ranges::all_of(values, fits)) return bits;
    }
    return kCoefficientBits;
}

// The low `bits` of each value, least significant first.
void AppendPacked(std::vector<std::uint8_t>& bytes, std::span<const std::int32_t> values, unsigned bits) {
    bool low_nibble = true;
    for (const std::int32_t value : values) {
        for (unsigned first = 0; first < bits; first += 4) {
            const unsigned nibble = Bits(static_cast<unsigned>(value), first, 4);
            if (low_nibble) bytes.push_back(0);
            bytes.back() |= static_cast<std::uint8_t>(low_nibble ? nibble : nibble << 4);
            low_nibble = !low_nibble;
        }
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Device_BuildWindowCoefPackets(std::uint8_t kind,
                                                                       std::uint32_t length) {
    if (length > kMaxLength) return std::nullopt;
    const std::vector coefficients = HalfWindow(kind, length);
    std::vector differences = Differences(coefficients);
    const unsigned bits = BitsToHold(differences);

    std::vector bytes{static_cast<std::uint8_t>(bits)};
    AppendPacked(bytes, std::span(coefficients).first(kOrder), kCoefficientBits);

    const std::size_t in_first_packet = (kPacketBytes - bytes.size()) * 8 / bits;
    differences.resize(std::max(differences.size(), in_first_packet));
    AppendPacked(bytes, std::span(differences).first(in_first_packet), bits);

    if (differences.size() > in_first_packet) {
        bytes.resize(kPacketBytes, kFiller);
        AppendPacked(bytes, std::span(differences).subspan(in_first_packet), bits);
    }
    if (bytes.size() > kMaxPackets * kPacketBytes) return std::nullopt;
    return bytes;
}

}  // namespace vexo
