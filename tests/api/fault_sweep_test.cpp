// Fails each transfer of a whole host in turn. A hang shows as a time-out, and a leak under the sanitizers.

#include <gtest/gtest.h>

#include "simulator/protocol.hpp"
#include "tests/api/every_mode.hpp"

namespace vexo::test {
namespace {

using sim::Transfer;

struct PlannedTransfer {
    Transfer transfer;
    std::string step;
};

std::vector<PlannedTransfer> TransfersWhenAllGoesWell(Link link) {
    Rig rig(link, kModelWithEveryMode);
    std::vector<HostStep> steps = UseEveryMode(rig, link);
    steps.push_back({"close", [&rig] { return rig.Close(); }});

    std::vector<PlannedTransfer> plan;
    for (const HostStep& step : steps) {
        EXPECT_EQ(step.run(), RC_Ok) << step.name;
        for (const Transfer& transfer : rig.Log().Transfers()) plan.push_back({transfer, step.name});
        rig.Log().Clear();
    }
    return plan;
}

// The register that a transfer asks for or brings the answer of, else 0.
int QueriedRegister(const std::vector<PlannedTransfer>& plan, std::size_t number) {
    const Transfer& transfer = plan[number].transfer;
    if (transfer.kind == Transfer::Kind::kEthernet) return transfer.request == 8 ? transfer.data[0] : 0;
    if (transfer.request == 0x86) return QueriedRegister(plan, number - 1);
    return transfer.request == 2 ? transfer.data[2] : 0;
}

bool IsPieceOfUsbTable(const Transfer& transfer) {
    return transfer.kind == Transfer::Kind::kControlOut && transfer.request == 1 &&
           sim::IsBlockTable(transfer.data[0]);
}

// Most USB transfers are the inner pieces of a table, which all take the same path through the library. Under
// the sanitizer, where a run takes ten times as long, the two pieces at each end of a table stand for them.
bool IsPassedOver(const std::vector<PlannedTransfer>& plan, std::size_t number) {
#ifdef __SANITIZE_ADDRESS__
    constexpr bool kSanitized = true;
#else
    constexpr bool kSanitized = false;
#endif
    return kSanitized && IsPieceOfUsbTable(plan[number].transfer) &&
           IsPieceOfUsbTable(plan.at(number - 2).transfer) && IsPieceOfUsbTable(plan.at(number + 2).transfer);
}

// The transfers that the library is meant to go on without.
bool IsDispensable(const std::vector<PlannedTransfer>& plan, std::size_t number) {
    const auto& [transfer, step] = plan[number];
    const int queried = QueriedRegister(plan, number);
    const bool written_again = IsPieceOfUsbTable(transfer) && plan.at(number + 1).transfer == transfer;
    const bool transmit_timeout = transfer.kind == Transfer::Kind::kEthernet && transfer.request == 14;
    const bool analyser_tone = step == "network analyser" && transfer.kind == Transfer::Kind::kBulkOut;
    const bool optional_query =
        step == "open" && (queried == sim::kUidExtensionRegister || queried == sim::kDeviceStateRegister);
    return written_again || transmit_timeout || analyser_tone || optional_query || step == "close";
}

// The name of the step that reported a failure, if one did.
std::optional<std::string> RunWithFault(Link link, std::size_t number, sim::Fault fault) {
    Rig rig(link, kModelWithEveryMode);
    rig.Faults().AtTransfer(number, fault);
    std::optional<std::string> failed;
    for (const HostStep& step : UseEveryMode(rig, link)) {
        if (step.run() == RC_Ok) continue;
        failed = step.name;
        break;
    }
    EXPECT_EQ(rig.Close(), failed == "open" ? RC_Failed : RC_Ok);
    EXPECT_FALSE(rig.Faults().TransferFaultPending());
    // The analyser is started even if its tone was lost, and the simulator objects to that.
    if (failed == "network analyser") rig.Log().TakeViolations();
    return failed;
}

// The transfers are dealt out to several tests, so that they run side by side.
constexpr std::size_t kShares = 12;
using FaultSweep = testing::TestWithParam<std::tuple<Link, std::size_t>>;

TEST_P(FaultSweep, TheCallThatLosesATransferSaysSo) {
    const auto [link, share] = GetParam();
    const std::vector<PlannedTransfer> plan = TransfersWhenAllGoesWell(link);
    ASSERT_FALSE(HasFailure());

    for (std::size_t number = share; number < plan.size(); number += kShares) {
        if (IsPassedOver(plan, number)) continue;
        const std::string& step = plan[number].step;
        SCOPED_TRACE("transfer " + std::to_string(number) + " of the " + step);
        const std::optional<std::string> failed = RunWithFault(link, number, sim::Fault::kFail);
        if (!IsDispensable(plan, number)) {
            EXPECT_EQ(failed, step);
        }
        // Pulling the cable shows even at a dispensable transfer, since the next one fails too.
        if (step != "close" && !IsPieceOfUsbTable(plan[number].transfer)) {
            EXPECT_EQ(RunWithFault(link, number, sim::Fault::kDisconnect), step);
        }
    }
}

std::string ShareName(const testing::TestParamInfo<FaultSweep::ParamType>& info) {
    return LinkName({std::get<Link>(info.param), 0}) + std::to_string(std::get<std::size_t>(info.param));
}

INSTANTIATE_TEST_SUITE_P(, FaultSweep,
                         testing::Combine(testing::ValuesIn(AvailableLinks()),
                                          testing::Range(std::size_t{0}, kShares)),
                         ShareName);

}  // namespace
}  // namespace vexo::test
