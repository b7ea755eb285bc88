#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "simulator/bytes.hpp"
#include "simulator/identity.hpp"
#include "simulator/transmitter/response.hpp"

namespace vexo::sim {

// The attenuators and the waveform memory. It takes no lock, and throws `Violation` for what makes no sense.
class Transmitter {
public:
    explicit Transmitter(const Identity& identity);

    // For tests.

    // The level of the carrier that the last configuration asked for.
    double CarrierDbm(int temperature) const;

    // Each level of the table that sweeps use, as it is named there and as its codes make it.
    struct TableLevel {
        double frequency_hz;
        double nominal_dbm;
        double true_dbm;
    };
    std::vector<TableLevel> TableLevels(int temperature) const;

    // One word for each sample. Throws if any has never been written.
    std::vector<std::uint32_t> Memory(std::uint32_t first_address, std::size_t count) const;

    // For the instrument.

    void Configure(ByteView record);
    void RequireConfiguredWith(ByteView record) const;
    void LoadLevelTable(ByteView table) { level_table_ = ToBytes(table); }
    void SetDownloadAddress(ByteView record);
    std::uint32_t DownloadWord() const { return download_word_; }

    // Stores a transfer as it is, frame and all.
    void TakeSamples(ByteView samples);

private:
    std::uint32_t samples_per_word_;
    Bytes record_;  // empty until configured
    Bytes level_table_;
    std::uint32_t download_word_ = 0;
    std::uint32_t next_address_ = 0;
    std::map<std::uint32_t, std::uint32_t> memory_;
};

}  // namespace vexo::sim
