// Damaged packets into the sweep's readers, on each of its three ways to a spectrum.

#include "fuzz/harness/script.hpp"
#include "fuzz/harness/target.hpp"

namespace vexo::fuzz {
namespace {

void Run(Input input) {
    ReadDamagedPackets(TakeExample(input, kSweeps), input);
}

std::vector<Seed> Seeds() {
    std::vector<Seed> seeds;
    AddExampleSeeds(seeds, {}, kSweeps);
    return seeds;
}

const Target kTarget("sweep_packets", Run, Seeds);

}  // namespace
}  // namespace vexo::fuzz
