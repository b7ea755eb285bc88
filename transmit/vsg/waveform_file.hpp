// A WAV file of IQ samples, read a piece at a time.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "support/wire.hpp"

namespace vexo {

class WaveformFile {
public:
    // Ready to read the first sample. Nothing, with a line on why, unless all of the samples are there.
    static std::optional<WaveformFile> Open(const std::string& path);

    std::uint32_t HeaderWord() const { return header_word_; }
    std::uint32_t SampleRateHz() const { return sample_rate_hz_; }
    std::uint32_t DataBytes() const { return data_bytes_; }

    // False unless all of `bytes` could be filled.
    [[nodiscard]] bool Read(MutableBytes bytes);

private:
    WaveformFile() = default;

    bool ReadHeader();
    bool FindData(std::uintmax_t file_bytes);

    std::ifstream stream_;
    std::uint32_t header_word_ = 0;
    std::uint32_t sample_rate_hz_ = 0;
    std::uint32_t data_bytes_ = 0;
};

}  // namespace vexo
