#pragma once

#include <algorithm>
#include <span>

#include "receive/swp/engine/hop.hpp"
#include "receive/swp/engine/hop_table.hpp"

namespace vexo {

// Each point's highest or lowest level so far. In the other trace modes it does nothing.
class TraceHold {
public:
    explicit TraceHold(const HopSetup& setup)
        : mode_(setup.trace_mode),
          last_hop_(setup.hop_count - 1),
          held_db_(setup.hop_points, mode_ == TraceMode_MaxHold ? -kBeyondAnyLevelDb : kBeyondAnyLevelDb) {}

    void Reset() {
        held_db_.Clear();
        starting_ = true;
    }

    // Replaces a hop's levels by the held ones.
    void Apply(std::uint32_t hop, std::span<float> levels_db) {
        if (mode_ != TraceMode_MaxHold && mode_ != TraceMode_MinHold) return;
        const std::span held_db = held_db_.Row(hop);
        if (starting_) {
            starting_ = hop != last_hop_;
        } else if (mode_ == TraceMode_MaxHold) {
            std::ranges::transform(levels_db, held_db, levels_db.begin(), std::ranges::max);
        } else {
            std::ranges::transform(levels_db, held_db, levels_db.begin(), std::ranges::min);
        }
        std::ranges::copy(levels_db, held_db.begin());
    }

private:
    static constexpr float kBeyondAnyLevelDb = 1e9F;

    std::uint32_t mode_;
    std::uint32_t last_hop_;
    HopTable<float> held_db_;
    bool starting_ = true;  // until the end of the sweep under way, levels only go in
};

}  // namespace vexo
