#pragma once

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/rig.hpp"
#include "vexo_api.h"

namespace vexo::test {

// An open rig, with what the tests of the transmitter and the network analyser ask of it.
class TransmitRig : public OpenRig {
public:
    using OpenRig::OpenRig;

    // Configures an IQ stream, from the defaults as `edit` leaves them.
    void StartReceiver(void (*edit)(IQS_Profile&)) {
        IQS_Profile profile;
        IQS_StreamInfo info;
        IQS_ProfileDeInit(Handle(), &profile);
        edit(profile);
        ASSERT_EQ(IQS_Configuration(Handle(), &profile, &profile, &info), RC_Ok);
    }

    // The log without the time-outs, which only Ethernet carries.
    std::vector<std::string> Told() {
        std::vector<std::string> lines = Log().Summary();
        std::erase_if(lines, [](const std::string& line) { return line.starts_with("tx timeout"); });
        return lines;
    }

    std::vector<sim::Bytes> SampleTransfers() {
        std::vector<sim::Bytes> transfers;
        for (const sim::Transfer& transfer : Log().Transfers()) {
            if (transfer.kind == sim::Transfer::Kind::kBulkOut) transfers.push_back(transfer.data);
        }
        return transfers;
    }
};

// What a configuration made of a profile: its result, one field as the call wrote it back (kUntouched if it
// did not), and all that the instrument was told.
struct Applied {
    std::int32_t result = 0;
    double written_back = 0;
    std::vector<std::pair<std::string, sim::Bytes>> told;
};

inline constexpr double kUntouched = -12345;

inline std::vector<std::pair<std::string, sim::Bytes>> AllTold(Rig& rig) {
    std::vector<std::pair<std::string, sim::Bytes>> told;
    for (const sim::Command& command : rig.Log().Commands())
        told.emplace_back(sim::Describe(command), command.data);
    return told;
}

// A floating field that the clamp holds, and its limits.
template <typename Profile>
struct HeldField {
    double Profile::*field;
    double lowest;
    double highest;
};

// Gives each floating field of a profile, from `valid`, a NaN and each infinity in turn. A NaN is refused in
// every field, and an infinity in those that no limit holds: RC_InvalidConfiguration, with nothing sent and
// nothing written back. In a held field an infinity must do just what the limit on its side does: the same
// result, the same value written back, the same records sent. `apply(profile, field)` configures and reports.
template <typename Profile, typename Apply>
void ExpectNaNRefusedAndInfinitiesHeld(const Profile& valid, std::initializer_list<HeldField<Profile>> held,
                                       std::initializer_list<double Profile::*> unheld, const Apply& apply) {
    const auto expect_refused = [&](double Profile::*field, double value) {
        Profile profile = valid;
        profile.*field = value;
        const Applied applied = apply(profile, field);
        EXPECT_EQ(applied.result, RC_InvalidConfiguration) << value;
        EXPECT_EQ(applied.written_back, kUntouched) << value;
        EXPECT_THAT(applied.told, testing::IsEmpty()) << value;
    };
    std::size_t number = 0;
    for (const HeldField<Profile>& held_field : held) {
        SCOPED_TRACE("held field " + std::to_string(number++));
        expect_refused(held_field.field, NAN);
        for (const auto& [infinity, limit] :
             {std::pair{-double{INFINITY}, held_field.lowest}, {double{INFINITY}, held_field.highest}}) {
            Profile at_limit = valid;
            at_limit.*held_field.field = limit;
            const Applied expected = apply(at_limit, held_field.field);
            Profile beyond = valid;
            beyond.*held_field.field = infinity;
            const Applied applied = apply(beyond, held_field.field);
            EXPECT_EQ(applied.result, expected.result) << infinity;
            EXPECT_EQ(applied.written_back, expected.written_back) << infinity;
            EXPECT_EQ(applied.told, expected.told) << infinity;
        }
    }
    number = 0;
    for (double Profile::*const field : unheld) {
        SCOPED_TRACE("unheld field " + std::to_string(number++));
        for (const double value : {double{NAN}, double{INFINITY}, -double{INFINITY}})
            expect_refused(field, value);
    }
}

}  // namespace vexo::test
