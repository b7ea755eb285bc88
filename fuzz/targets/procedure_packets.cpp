// Damaged packets into the factory's scans and the peak searches. These take hundreds of packets a call.

#include "fuzz/harness/script.hpp"
#include "fuzz/harness/target.hpp"

namespace vexo::fuzz {
namespace {

void Run(Input input) {
    ReadDamagedPackets(TakeExample(input, kProcedures), input);
}

std::vector<Seed> Seeds() {
    std::vector<Seed> seeds;
    AddExampleSeeds(seeds, {}, kProcedures);
    return seeds;
}

const Target kTarget("procedure_packets", Run, Seeds);

}  // namespace
}  // namespace vexo::fuzz
