// The two tables from which the instrument sets up its receive path. They come from the RF and IF
// calibration files and are sent at open.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/bus/state_words.hpp"

namespace vexo {

inline constexpr std::uint16_t kMaxRxBands = 30;
inline constexpr std::uint16_t kMaxGainStates = 6;
inline constexpr std::uint16_t kMaxIfGainRows = 4;
inline constexpr std::uint16_t kMaxIfGainColumns = 16;

template <typename T>
using PerStateAndBand = std::array<std::array<T, kMaxRxBands>, kMaxGainStates>;

// dB by row and column. Entries that the file does not give are 0.
using IfGainTable = std::array<std::array<float, kMaxIfGainColumns>, kMaxIfGainRows>;

struct RxBand {
    std::int64_t start_hz = 0;
    std::int64_t stop_hz = 0;
    std::int64_t selection_bound_hz = 0;       // frequencies from here up belong to a later band
    std::array<std::uint8_t, 2> path_bytes{};  // only the instrument reads them
    std::uint32_t flags = 0;

    PathWord Path() const { return PathWord(flags); }
};

struct RxFreqStrategy {
    static constexpr std::size_t kWireSize = 1072;

    std::uint8_t band_count = 0;
    std::array<RxBand, kMaxRxBands> bands{};
    std::array<std::int64_t, 8> lo_hz{};
    std::array<std::int64_t, 4> if_hz{};
    std::int64_t half_adc_rate_hz = 0;

    std::span<const RxBand> Bands() const { return std::span(bands).first(band_count); }
    std::int64_t AdcRateHz() const { return 2 * half_adc_rate_hz; }

    // From the start of the first band to the stop of the last. Zeros if there is no band.
    Range<double> CoverageHz() const;

    // Whether some frequencies between two bands belong to neither. A sweep cannot cross them.
    bool HasGap() const;

    // The first band whose bound lies above the frequency, else the last band; 255 if there is no band.
    std::uint8_t BandIndexAt(double frequency_hz) const;
    // That band, or one of zeros.
    RxBand BandAt(double frequency_hz) const;
};

struct RxGainStrategy {
    static constexpr std::size_t kWireSize = 1884;

    std::uint8_t state_count = 0;
    std::uint8_t compensation_rows = 0;
    std::array<std::uint8_t, kMaxIfGainRows> compensation_columns{};  // of each row
    IfGainTable compensation_db{};
    PerStateAndBand<std::uint8_t> step_count{};
    PerStateAndBand<float> step_db{};
    PerStateAndBand<float> max_level_dbm{};
};

std::array<std::uint8_t, RxFreqStrategy::kWireSize> Encode(const RxFreqStrategy& strategy);
std::array<std::uint8_t, RxGainStrategy::kWireSize> Encode(const RxGainStrategy& strategy);

}  // namespace vexo
