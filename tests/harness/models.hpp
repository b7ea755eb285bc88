// The models that tests ask for by what they have.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "simulator/identity.hpp"

namespace vexo::test {

inline constexpr std::uint16_t kDefaultModel = sim::Identity{}.model;  // a receiver alone, at 100 MS/s
inline constexpr std::uint16_t kAnalyserModel = 33;    // a network analyser, but no vector generator
inline constexpr std::uint16_t kDecimatingModel = 55;  // by 16, from 125 MS/s
inline constexpr std::uint16_t kZeroIfModel = 56;      // its transmitter shares the receiver's clock
inline constexpr std::uint16_t kModelWithEveryMode = 57;
inline constexpr std::uint16_t kWidebandModel = 80;  // a transmitter alone

// Model codes by family, as the tests of defaults and limits name them.
inline bool IsAmong(int model, std::initializer_list<int> models) {
    return std::ranges::find(models, model) != models.end();
}

inline bool InFamilyC(int model) {
    return model >= 53 && model <= 59;
}

}  // namespace vexo::test
