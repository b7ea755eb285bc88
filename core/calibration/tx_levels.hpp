// The transmitter's level calibration: attenuator codes by temperature, level and frequency.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/calibration/cal_file.hpp"

namespace vexo {

// A run of evenly spaced calibration frequencies.
struct TxFreqSegment {
    std::int64_t start_hz = 0;
    std::int64_t step_hz = 0;  // above 0, unless there is only one point
    std::int64_t points = 0;
    std::int64_t stop_hz = 0;
};

struct TxLevelEntry {
    std::array<std::uint8_t, 4> codes{};  // three attenuators, in quarters of a dB, and the switches
    float fine_db = 0;                    // the measured level less the nominal one
};

// None of the lists is empty.
struct TxlCalData {
    static constexpr std::size_t kHeadWireSize = 448;

    std::size_t frequency_count = 0;  // the points of all segments
    std::vector<TxFreqSegment> segments;
    std::vector<std::int32_t> levels_dbm;
    std::vector<std::int32_t> temperatures;  // hundredths of a degree Celsius

    // For each temperature, level after level, with the frequency running fastest.
    std::vector<std::vector<TxLevelEntry>> entries;

    std::size_t EntryCount() const { return entries.front().size(); }

    // The built-in table names two levels but has entries for only the first.
    std::size_t StoredLevelCount() const { return EntryCount() / frequency_count; }
};

// What serves when there is no file.
TxlCalData BuiltInTxLevels();

// Throws CalFileError.
TxlCalData ParseTxLevelFile(std::string_view text);

// RC_Ok, RC_TxLevelCalDefaultUsed, or RC_TxLevelCalFileMissing with the built-in table in `data`.
Status CalFile_LoadTXLCal(const CalFileLocation& location, TxlCalData& data);

// The counts and grids, as they open the level table that the instrument is sent.
std::array<std::uint8_t, TxlCalData::kHeadWireSize> EncodeHead(const TxlCalData& data);

}  // namespace vexo
