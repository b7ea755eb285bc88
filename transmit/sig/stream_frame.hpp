// The frame that may be put around the samples of a transfer. It is made of slots of one sample's size:
//
//     sync | header count | data count | tail count | header filler... | data... | tail filler... | sync
//
// The counts are those of the three runs of slots. All but the data has its value in a slot's first word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/numeric.hpp"
#include "support/wire.hpp"

namespace vexo {

inline constexpr std::uint32_t kWordBytes = 4;
inline constexpr Range<std::uint32_t> kFrameHeaderBytes{20, 16404};
inline constexpr Range<std::uint32_t> kFrameTailBytes{8, 16392};

struct SigStreamFrame {
    std::uint32_t SlotBytes() const { return words_per_sample * kWordBytes; }

    // Whether SIG_SendIQStream puts the frame around the samples: the configuration told the instrument
    // to expect one, with a framing byte of 1. See CountsFrames() for the other framing flag.
    bool wraps_samples = false;
    std::uint32_t words_per_sample = 1;
    std::uint32_t header_bytes = 256;  // the first four slots included
    std::uint32_t tail_bytes = 256;    // the last slot included
};

std::uint32_t WordsPerSample(std::uint16_t sample_width_bits);

// Header, data and tail, or more where the header or the tail is too small for the slots that it must have.
std::size_t FrameBytes(const SigStreamFrame& frame, std::size_t data_bytes);

// Takes only whole slots of `data`. Filler and padding are zeros.
std::vector<std::uint8_t> SIG_BuildStreamFrame(Bytes data, const SigStreamFrame& frame);

}  // namespace vexo
