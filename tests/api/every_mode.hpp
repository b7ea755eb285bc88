#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/harness/rig.hpp"

namespace vexo::test {

struct HostStep {
    std::string name;
    std::function<std::int32_t()> run;
};

// A host that opens the rig's device, and then configures and reads each mode that the link can carry.
std::vector<HostStep> UseEveryMode(Rig& rig, Link link);

}  // namespace vexo::test
