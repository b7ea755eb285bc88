#pragma once

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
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

// Gives each of a profile's floating fields in turn, from `valid`, a value that no limit can stand in for,
// and expects `apply` to refuse it.
template <typename Profile>
void ExpectNonFiniteRefused(const Profile& valid, std::initializer_list<double Profile::*> fields,
                            const auto& apply) {
    std::size_t number = 0;
    for (double Profile::*const field : fields) {
        for (const double value : {double{NAN}, double{INFINITY}, -double{INFINITY}}) {
            Profile profile = valid;
            profile.*field = value;
            EXPECT_EQ(apply(profile), RC_InvalidConfiguration) << "field " << number << " at " << value;
        }
        ++number;
    }
}

}  // namespace vexo::test
