// Short measurements that between them go down every path of every mode.
#pragma once

#include <vector>

#include "fuzz/harness/device.hpp"
#include "fuzz/harness/input.hpp"
#include "fuzz/harness/modes.hpp"

namespace vexo::fuzz {

struct Example {
    Unit unit;
    Profile profile;
};

enum Family : std::uint8_t { kSweeps, kStreams, kTransmissions, kProcedures, kFamilyCount };

// Kept inputs name an example by its place, so a new one goes at the end of its family.
const std::vector<Example>& Examples(Family family);

// The one that the input chooses.
const Example& TakeExample(Input& input, Family family);

}  // namespace vexo::fuzz
