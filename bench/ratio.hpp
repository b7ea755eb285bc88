// Speed is stated as a ratio to a baseline measured in the same run, so it means the same on any machine.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace vexo::bench {

using Job = std::function<void(benchmark::State&)>;

struct Target {
    enum class Kind { kRateAtLeast, kTimeAtMost };
    Kind kind;
    double ratio;
};

constexpr Target RateAtLeast(double ratio) {
    return {Target::Kind::kRateAtLeast, ratio};
}

constexpr Target TimeAtMost(double ratio) {
    return {Target::Kind::kTimeAtMost, ratio};
}

// One row of the table. An iteration of `library` and one of `baseline` do the same amount of work.
struct Ratio {
    std::string title;
    Job library;
    std::string baseline_title;
    Job baseline;
    Target target;
};

// Adds a row. The result lets a file do so while it initialises a constant.
bool AddRatio(Ratio ratio);

}  // namespace vexo::bench
