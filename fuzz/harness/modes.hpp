// A host that uses each mode through the exports, with arrays of exactly the sizes that it is told.
#pragma once

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "vexo_api.h"

namespace vexo::fuzz {

struct AutoSet {
    std::int32_t preset;
    SWP_Profile profile;
};

struct VectorSignal {
    VSG_Profile profile;
    VSG_PrivateParam params;
};

struct Scan {
    enum Kind : std::uint64_t { kIfResponse, kRfResponse, kIqImbalance, kKindCount } kind;
    CAL_ScanParams params;
};

struct PeakSearch {
    SWP_Profile sweep;
    IQS_Profile stream;
};

using Profile = std::variant<SWP_Profile, SWP_EZProfile, AutoSet, IQS_Profile, IQS_EZProfile, DET_Profile,
                             DET_EZProfile, RTA_Profile, RTA_EZProfile, SIG_Profile, ASG_Profile,
                             VectorSignal, VNA_Profile, Scan, PeakSearch, CTest_SWPParams>;

// An export, with all its arguments but one number, of which most have no need.
using Call = std::function<void(double)>;

// What the host can go on to do in the mode. Nothing if the configuration fails, or if its measurements are
// too long to fuzz.
std::vector<Call> Configure(DeviceObject** slot, const Profile& profile);

// What it can do in any mode.
std::vector<Call> CommonCalls(DeviceObject** slot);

}  // namespace vexo::fuzz
