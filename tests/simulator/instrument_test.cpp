/*
 * Drives an instrument directly, with no link or host library between, and checks which command
 * sequences it refuses and how injected faults show. Commands go in through RunCounting, packets
 * come out through NextPacket, and the log collects a violation for each broken rule. A refusal by
 * the rules is logged, whereas a refusal injected as a fault is not.
 */
#include <gmock/gmock.h>

#include "tests/simulator/counting_source.hpp"

namespace vexo::sim {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

TEST(Instrument, RefusesASequenceWithAnyStepLeftOut) {
    // Stops short of the last step: without the start itself there would be nothing to refuse.
    for (std::size_t left_out = 0; left_out + 1 < StartSequence().size(); ++left_out) {
        std::vector<Command> commands = StartSequence();
        SCOPED_TRACE(Describe(commands[left_out]));
        commands.erase(commands.begin() + static_cast<std::ptrdiff_t>(left_out));
        Instrument instrument({});
        EXPECT_FALSE(RunCounting(instrument, commands));
        EXPECT_EQ(instrument.Log().TakeViolations().size(), 1);
        EXPECT_FALSE(instrument.NextPacket(kReadBytes));
    }
}

TEST(Instrument, RefusesWhatItCannotRun) {
    std::vector<Command> twice = StartSequence();
    // A second configuration after the start, which is refused because the receiver is already
    // running.
    twice.push_back(Instruct(kConfigureRx, 0, IqRecord()));
    const std::pair<std::vector<Command>, const char*> cases[] = {
        {StartSequence(IqRecord(1500)), "whole number of transfers"},
        {twice, "is running"},
        {{Instruct(kFanState, 0, IqRecord())}, "all zeros"},
        {{Instruct(kStopRx, 1)}, "parameter must be 0"},
        {{Instruct(99)}, "no such instruction"},
    };
    for (const auto& [commands, complaint] : cases) {
        Instrument instrument({});
        EXPECT_FALSE(RunCounting(instrument, commands));
        // ElementsAre with one matcher also demands that there be no second complaint.
        EXPECT_THAT(instrument.Log().TakeViolations(), ElementsAre(HasSubstr(complaint)));
    }
}

TEST(Instrument, FaultsStrikeOnTheOccasionsAskedFor) {
    Instrument instrument({});
    // One occasion is skipped and two are refused, so four tries give obeyed, refused, refused,
    // obeyed.
    instrument.Faults().RefuseInstruction(kFanState, {.skip = 1, .times = 2});
    for (const bool obeyed : {true, false, false, true}) {
        EXPECT_EQ(instrument.Execute(Instruct(kFanState)).has_value(), obeyed);
    }

    // Commands are still obeyed while packets are withheld; switching the power off and starting
    // again brings them back.
    instrument.Faults().WithholdPacketsForPowerCycles(1);
    ASSERT_TRUE(RunCounting(instrument));
    EXPECT_FALSE(instrument.NextPacket(kReadBytes));
    ASSERT_TRUE(instrument.Execute(Instruct(kPowerState, 0)));
    ASSERT_TRUE(RunCounting(instrument));

    instrument.AllowPackets(2);
    // Packets count from 0 here, so the edit strikes the second. Its first byte is the lowest of
    // the marker, which turns 0xEB90EB90 into 0xEB90EB00.
    instrument.Faults().EditPacket(1, [](Bytes& packet) { packet[0] = 0; });
    EXPECT_EQ(Get<std::uint32_t>(instrument.NextPacket(kReadBytes).value().bytes, 0), 0xEB90EB90);
    EXPECT_EQ(Get<std::uint32_t>(instrument.NextPacket(kReadBytes).value().bytes, 0), 0xEB90EB00);
    EXPECT_FALSE(instrument.NextPacket(kReadBytes));
    EXPECT_THAT(instrument.Log().TakeViolations(), IsEmpty());
}

}  // namespace
}  // namespace vexo::sim
