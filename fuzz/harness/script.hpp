// The part of an input that tells the host what to call, and what goes wrong with the answers.
#pragma once

#include <array>

#include "fuzz/harness/examples.hpp"

namespace vexo::fuzz {

struct Step {
    std::array<Patch, 2> patches;  // planned before the call, and they may outlast it
    double argument;
    std::uint64_t call;
};

// Configures a mode and takes up to `most_steps` steps in it. False if some call went on reading until the
// instrument fell silent, which it does after `most_packets`.
bool RunScript(Device& device, const Profile& profile, Input& input, int most_steps,
               std::size_t most_packets);

// Runs the rest of the input as a script. No damage may keep a call reading for long after it is over.
void ReadDamagedPackets(const Example& example, Input& input);

// Steps that make `count` calls in turn from `first` on, with patches that have yet to strike anything.
void AddSteps(Seed& seed, std::uint64_t first, std::uint64_t count);

// For each example of a family: `start`, the choice of the example, and a few of its calls.
void AddExampleSeeds(std::vector<Seed>& seeds, const Seed& start, Family family);

}  // namespace vexo::fuzz
