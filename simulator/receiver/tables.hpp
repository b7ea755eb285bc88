#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "simulator/bytes.hpp"
#include "simulator/receiver/hardware.hpp"

namespace vexo::sim {

// What the host has downloaded. Asking for a table that it has not sent throws `Violation`.
class Tables {
public:
    // False when `code` is no table of the receiver's, or the table has the wrong size.
    bool Load(std::uint8_t code, ByteView table);
    void ForgetStrategies();

    std::size_t BandAt(double frequency_hz) const;
    BandFlags Flags(std::size_t band) const;
    GainState Gain(std::size_t gain_state, std::size_t band) const;
    double Compensation(std::size_t if_row, std::size_t if_column) const;

    // Flatness tables, as they were sent. The centre of the IF comes first.
    ByteView GroupA(std::size_t table) const;
    ByteView GroupB(std::size_t table) const;
    ByteView SmoothedGroupB() const;
    static std::uint32_t FlatnessAt(ByteView table, double point);

    // Each start needs a window of its own, so this uses the table up. The result's full scale is 1.
    std::vector<double> TakeWindow(std::size_t length);

    ByteView Mask() const;  // empty until one is sent

private:
    ByteView Find(std::uint8_t code, const char* otherwise) const;
    ByteView FrequencyStrategy() const;
    ByteView GainStrategy() const;

    std::map<std::uint8_t, Bytes> by_code_;
};

}  // namespace vexo::sim
