// Any bytes as the profile of any mode, on any model. What is accepted is then read, and another may follow.

#include "fuzz/harness/script.hpp"
#include "fuzz/harness/target.hpp"

namespace vexo::fuzz {
namespace {

constexpr int kMostProfiles = 2;
constexpr int kStepsEach = 2;
constexpr std::size_t kMostPackets = 40;

// Turns a number known only at run time into a type, by trying the alternatives in turn. Index 3
// passes the first three and reads the bytes of an IQS_Profile; the last alternative takes
// whatever index is left.
template <std::size_t kIndex = 0>
Profile TakeProfile(Input& input, std::size_t index) {
    if constexpr (kIndex + 1 < std::variant_size_v<Profile>) {
        if (index != kIndex) return TakeProfile<kIndex + 1>(input, index);
    }
    return input.Take<std::variant_alternative_t<kIndex, Profile>>();
}

void Run(Input input) {
    Device device(static_cast<Unit>(input.Choice(kUnitCount)));
    for (int taken = 0; taken < kMostProfiles && !input.Empty(); ++taken) {
        const Profile profile = TakeProfile(input, input.Choice(std::variant_size_v<Profile>));
        // The second profile meets the device as the first left it, with any patches still to
        // strike.
        RunScript(device, profile, input, kStepsEach, kMostPackets);
    }
}

std::vector<Seed> Seeds() {
    std::vector<Seed> seeds;
    for (int family = 0; family < kFamilyCount; ++family) {
        for (const auto& [unit, profile] : Examples(static_cast<Family>(family))) {
            // The index is the one that TakeProfile counts by, and the unit comes first, as in
            // Run.
            Seed& seed = seeds.emplace_back().AddChoice(unit).AddChoice(profile.index());
            std::visit([&](const auto& settings) { seed.Add(settings); }, profile);
            AddSteps(seed, 0, kStepsEach);
        }
    }
    return seeds;
}

const Target kTarget("profiles", Run, Seeds);

}  // namespace
}  // namespace vexo::fuzz
