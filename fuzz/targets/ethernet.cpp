// Damaged replies and frames on the Ethernet link, while one mode and then another is set up and read.

#include "fuzz/harness/script.hpp"
#include "fuzz/harness/target.hpp"

namespace vexo::fuzz {
namespace {

constexpr std::array kFamilies{kSweeps, kStreams};
constexpr std::size_t kMostFramesAhead = 3;
constexpr int kStepsEach = 8;
constexpr std::size_t kMostPackets = 40;

const Example& TakeAnyExample(Input& input) {
    return TakeExample(input, kFamilies[input.Choice(kFamilies.size())]);
}

void Run(Input input) {
    const std::size_t frames_ahead = input.Choice(kMostFramesAhead + 1);
    const auto during_configuration = input.Take<Patch>();
    const Example& first = TakeAnyExample(input);

    Device device(first.unit, EthernetLink);
    device.peer.frames_ahead = frames_ahead;
    device.peer.damage.Plan(during_configuration);
    RunScript(device, first.profile, input, kStepsEach, kMostPackets);
    // The second mode runs on the same device, so patches that have not struck yet carry over.
    // Neither result is checked: a call that uses up its 40 packets is no failure here.
    if (!input.Empty()) RunScript(device, TakeAnyExample(input).profile, input, kStepsEach, kMostPackets);
    Bus_Close(device.object.core.bus);
}

std::vector<Seed> Seeds() {
    std::vector<Seed> seeds;
    for (std::size_t family = 0; family < kFamilies.size(); ++family) {
        // In the order in which Run takes them: frames ahead, the patch, then the family.
        const Seed start = Seed().AddChoice(2).Add(Patch{.spared = 3}).AddChoice(family);
        AddExampleSeeds(seeds, start, kFamilies[family]);

        Seed& two_modes = seeds.emplace_back(start).AddChoice(0);
        // Exactly as many steps as RunScript takes. With fewer, it would read the second mode's
        // choices as part of a step.
        AddSteps(two_modes, 0, kStepsEach);
        // 1 - family names the other one only while there are two families.
        AddSteps(two_modes.AddChoice(1 - family).AddChoice(0), 0, kStepsEach);
    }
    return seeds;
}

const Target kTarget("ethernet", Run, Seeds);

}  // namespace
}  // namespace vexo::fuzz
