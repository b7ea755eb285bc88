// Damaged packets into the readers of the three streams and of the network analyser.

#include "fuzz/harness/script.hpp"
#include "fuzz/harness/target.hpp"

namespace vexo::fuzz {
namespace {

constexpr std::array kFamilies{kStreams, kTransmissions};

void Run(Input input) {
    const Family family = kFamilies[input.Choice(kFamilies.size())];
    ReadDamagedPackets(TakeExample(input, family), input);
}

std::vector<Seed> Seeds() {
    std::vector<Seed> seeds;
    for (std::size_t family = 0; family < kFamilies.size(); ++family) {
        AddExampleSeeds(seeds, Seed().AddChoice(family), kFamilies[family]);
    }
    return seeds;
}

const Target kTarget("stream_packets", Run, Seeds);

}  // namespace
}  // namespace vexo::fuzz
