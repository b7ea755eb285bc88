/*
 * Turns input bytes into calls on a device and damage to what it sends back, and writes seeds in
 * the same layout. RunScript configures a mode and then goes step by step: it plans the step's
 * patches, refills the packet allowance and makes one call. AddExampleSeeds uses AddSteps to write
 * the steps that RunScript reads back, so the two must agree on Step.
 */
#include "fuzz/harness/script.hpp"

#include "fuzz/harness/target.hpp"

namespace vexo::fuzz {

bool RunScript(Device& device, const Profile& profile, Input& input, int most_steps,
               std::size_t most_packets) {
    Peer& peer = device.peer;
    std::vector<Call> calls = Configure(device.Slot(), profile);
    for (const Call& call : CommonCalls(device.Slot())) calls.push_back(call);
    IQS_BusTriggerStart(device.Slot());

    for (int taken = 0; taken < most_steps && !input.Empty(); ++taken) {
        const auto step = input.Take<Step>();
        for (const Patch& patch : step.patches) peer.damage.Plan(patch);
        // The allowance is for one call, not for the script. None left afterwards means that the
        // call used it up.
        peer.packets_left = most_packets;
        // The number wraps round the list: with 6 calls, 7 makes the second.
        calls[step.call % calls.size()](step.argument);
        if (peer.packets_left == 0) return false;
    }
    return true;
}

void ReadDamagedPackets(const Example& example, Input& input) {
    constexpr int kMostSteps = 8;
    constexpr std::size_t kTooManyPackets = 5000;
    Device device(example.unit);
    Expect(RunScript(device, example.profile, input, kMostSteps, kTooManyPackets), "a read does not end");
}

void AddSteps(Seed& seed, std::uint64_t first, std::uint64_t count) {
    constexpr std::uint8_t kModeBlock = 0x38;  // where a trailer's counts and indices begin
    constexpr Patch kIdle{.struck = 1, .kind = Patch::kNudge, .bytes = 2, .place = kModeBlock, .value = 0};
    for (std::uint64_t call = first; call < first + count; ++call) seed.Add(Step{{kIdle, kIdle}, 1e9, call});
}

void AddExampleSeeds(std::vector<Seed>& seeds, const Seed& start, Family family) {
    constexpr std::uint64_t kCallsEach = 4;
    for (std::size_t example = 0; example < Examples(family).size(); ++example) {
        // One that had stopped working would leave its target passing, with nothing to read.
        const auto& [unit, profile] = Examples(family)[example];
        Expect(!Configure(Device(unit).Slot(), profile).empty(), "an example cannot be configured");
        // Calls 0 to 3 go into one seed, and 4 to 7 into another.
        for (const std::uint64_t first_call : {std::uint64_t{0}, kCallsEach}) {
            AddSteps(seeds.emplace_back(start).AddChoice(example), first_call, kCallsEach);
        }
    }
}

}  // namespace vexo::fuzz
