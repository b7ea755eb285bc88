#include "transmit/vsg/waveform_file.hpp"

#include <array>
#include <limits>

#include "support/files.hpp"
#include "support/text.hpp"

namespace vexo {
namespace {

constexpr std::size_t kFileHeaderBytes = 36;

// The RIFF header's 32-bit size counts every byte after its own first 8.
constexpr std::uintmax_t kMostFileBytes = 8 + std::uintmax_t{std::numeric_limits<std::uint32_t>::max()};
// A WAV file has a handful of chunks before its samples: a format, a list of text, a fact or two. Their
// bodies may be of any size, since they are sought past unread, but a file of nothing but empty chunks would
// take a read for every 8 bytes.
constexpr int kMostChunksBeforeSamples = 4096;

using ChunkId = std::array<char, 4>;
constexpr ChunkId kDataId{'d', 'a', 't', 'a'};

}  // namespace

std::optional<WaveformFile> WaveformFile::Open(const std::string& path) {
    // Nothing past the size that the file has now is read, even if it grows meanwhile.
    FileRefusal refusal = FileRefusal::kNone;
    const std::optional<std::uintmax_t> file_bytes = BoundedFileSize(path, kMostFileBytes, &refusal);
    if (refusal == FileRefusal::kTooLarge) {
        Complain(path + " is larger than any WAV file");
        return std::nullopt;
    }
    WaveformFile file;
    if (file_bytes) file.stream_.open(path, std::ios::binary);
    if (!file.stream_.is_open()) {
        Print("%s can't open audio file\n", path.c_str());
        return std::nullopt;
    }
    if (!file.ReadHeader() || !file.FindData(*file_bytes)) {
        Complain(path + " has no complete data chunk");
        return std::nullopt;
    }
    return file;
}

bool WaveformFile::Read(MutableBytes bytes) {
    return stream_.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes)).good();
}

bool WaveformFile::ReadHeader() {
    std::array<std::uint8_t, kFileHeaderBytes> header{};
    if (!Read(header)) return false;
    const WireReader field(header);
    field(12, header_word_);
    field(24, sample_rate_hz_);
    return true;
}

bool WaveformFile::FindData(std::uintmax_t file_bytes) {
    std::array<std::uint8_t, 8> chunk_head{};
    std::uintmax_t chunk_end = kFileHeaderBytes;
    for (int chunk = 0; chunk <= kMostChunksBeforeSamples && Read(chunk_head); ++chunk) {
        const WireReader field(chunk_head);
        const auto body_bytes = field.Get<std::uint32_t>(4);
        chunk_end += chunk_head.size() + body_bytes;
        if (chunk_end > file_bytes) return false;
        if (field.Get<ChunkId>(0) == kDataId) {
            data_bytes_ = body_bytes;
            return true;
        }
        stream_.seekg(static_cast<std::streamoff>(chunk_end));
    }
    return false;
}

}  // namespace vexo
