/*
 * Keeps the last record and level table as raw bytes, and decodes their codes into true levels
 * only when asked, through OutputDbm. Configure checks a record before it replaces the old one,
 * and also moves the download address. Samples then go to consecutive addresses from there, one
 * 32-bit word each, until the address is set again.
 */
#include "simulator/transmitter/transmitter.hpp"

#include <algorithm>

#include "simulator/protocol.hpp"
#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

constexpr std::uint8_t kMaxCode = 127;

// In the record.
constexpr std::size_t kCodesOffset = 0x12;
constexpr std::size_t kCarrierOffset = 0x30;
constexpr std::size_t kDownloadWordOffset = 0xA8;

// In the level table.
constexpr std::size_t kSegmentCountOffset = 4;
constexpr std::size_t kLevelsOffset = 20;
constexpr std::size_t kSegmentsOffset = 192;
constexpr std::size_t kSegmentBytes = 32;
constexpr std::size_t kEntriesOffset = 448;

LevelCodes CodesAt(ByteView bytes, std::size_t offset) {
    LevelCodes codes;
    for (std::uint8_t& code : codes) code = Get<std::uint8_t>(bytes, offset++);
    return codes;
}

// Each segment holds its start in Hz, its step and its number of points: 1000, 10 and 3 give 1000,
// 1010 and 1020.
std::vector<double> TableFrequencies(ByteView table) {
    std::vector<double> frequencies_hz;
    for (std::size_t number = 0; number < Get<std::uint32_t>(table, kSegmentCountOffset); ++number) {
        const ByteView segment = table.subspan(kSegmentsOffset + number * kSegmentBytes);
        for (std::int64_t point = 0; point < Get<std::int64_t>(segment, 16); ++point) {
            const std::int64_t hz = Get<std::int64_t>(segment, 0) + point * Get<std::int64_t>(segment, 8);
            frequencies_hz.push_back(static_cast<double>(hz));
        }
    }
    return frequencies_hz;
}

}  // namespace

Transmitter::Transmitter(const Identity& identity) : samples_per_word_(identity.SamplesPerMemoryWord()) {}

double Transmitter::CarrierDbm(int temperature) const {
    return OutputDbm(CodesAt(record_, kCodesOffset), Get<double>(record_, kCarrierOffset), temperature);
}

std::vector<Transmitter::TableLevel> Transmitter::TableLevels(int temperature) const {
    const std::vector<double> frequencies_hz = TableFrequencies(level_table_);
    std::vector<TableLevel> levels;
    for (std::size_t entry = 0; kEntriesOffset + 4 * entry < level_table_.size(); ++entry) {
        // Entries run through all the frequencies of one level before the next level starts. With
        // 10 frequencies, entry 23 is frequency 3 of level 2, both counted from 0, and its nominal
        // level is at 20 + 4 * 2 = 28.
        const double hz = frequencies_hz[entry % frequencies_hz.size()];
        const auto nominal =
            Get<std::int32_t>(level_table_, kLevelsOffset + 4 * (entry / frequencies_hz.size()));
        const LevelCodes codes = CodesAt(level_table_, kEntriesOffset + 4 * entry);
        levels.push_back({hz, static_cast<double>(nominal), OutputDbm(codes, hz, temperature)});
    }
    return levels;
}

std::vector<std::uint32_t> Transmitter::Memory(std::uint32_t first_address, std::size_t count) const {
    std::vector<std::uint32_t> words(count);
    for (std::uint32_t& word : words) word = memory_.at(first_address++);
    return words;
}

void Transmitter::Configure(ByteView record) {
    Require(record.size() == kTxRecordBytes, "its record is not the transmitter's");
    // This takes the largest of all four bytes, so the switches are held to the same limit.
    Require(std::ranges::max(CodesAt(record, kCodesOffset)) <= kMaxCode,
            "an attenuator is set beyond its range");
    record_ = ToBytes(record);
    SetDownloadAddress(record);
}

void Transmitter::RequireConfiguredWith(ByteView record) const {
    Require(std::ranges::equal(record, record_), "its record is not the one configured");
}

void Transmitter::SetDownloadAddress(ByteView record) {
    download_word_ = Get<std::uint32_t>(record, kDownloadWordOffset);
    // Counts samples, not memory words: with 4 samples per word, word 3 starts at sample 12.
    next_address_ = download_word_ * samples_per_word_;
}

void Transmitter::TakeSamples(ByteView samples) {
    // A rest of fewer than 4 bytes is left out.
    for (std::size_t offset = 0; offset + 4 <= samples.size(); offset += 4) {
        memory_[next_address_++] = Get<std::uint32_t>(samples, offset);
    }
}

}  // namespace vexo::sim
