// The FFT window in the compressed form that the instrument takes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vexo {

// The payload of the window instruction for a window of `length` samples: flat-top for kind 0, else
// Blackman-Nuttall. Nothing if the instrument has no room for it, which takes over 4,000 samples.
std::optional<std::vector<std::uint8_t>> Device_BuildWindowCoefPackets(std::uint8_t kind,
                                                                       std::uint32_t length);

}  // namespace vexo
