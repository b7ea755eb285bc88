#pragma once

#include <string_view>
#include <vector>

#include "fuzz/harness/input.hpp"

namespace vexo::fuzz {

// Each file in fuzz/targets defines one, with the file's name.
struct Target {
    using Run = void (*)(Input);
    using Seeds = std::vector<Seed> (*)();

    Target(std::string_view name, Run run_one, Seeds make_seeds);

    // Ends the program if there is none.
    static const Target& Named(std::string_view name);

    Run run;
    Seeds seeds;  // valid inputs, for the fuzzer to start from
};

// For the faults that no sanitizer sees. Ends the program, so that the fuzzer keeps the input.
void Expect(bool holds, std::string_view otherwise);

}  // namespace vexo::fuzz
