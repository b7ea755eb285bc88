// Samples into the waveform memory. Each download goes behind the one before, and stops at the first
// transfer that fails.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "transmit/sig/signal_source.hpp"
#include "vexo/vsg.h"

namespace vexo {

// `i` and `q` are of the same length.
[[nodiscard]] Status VSG_Download_IQData(Bus& bus, SigState& source, std::span<const std::int16_t> i,
                                         std::span<const std::int16_t> q);

// The record counts from `start_address`.
[[nodiscard]] Status VSG_Download_IQFile(Bus& bus, SigState& source, std::uint32_t start_address,
                                         const std::string& path, VSG_DownloadRecord& record);

// `paths` has VEXO_WAVEFORM_NAME_BYTES for each record.
[[nodiscard]] Status VSG_Download_IQFiles(Bus& bus, SigState& source, std::uint32_t start_address,
                                          const char* paths, std::span<VSG_DownloadRecord> records);

inline std::uint32_t LastAddressWritten(const SigState& source) {
    return source.word_counter - 1;
}

}  // namespace vexo
