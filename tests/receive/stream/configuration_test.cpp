// What the three modes do alike when they are configured.

#include <regex>
#include <sstream>
#include <string>

#include "simulator/receiver/cal_files.hpp"
#include "tests/harness/guarded_block.hpp"
#include "tests/harness/records.hpp"
#include "tests/harness/stream_hosts.hpp"

namespace vexo::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Kind = sim::Command::Kind;

// Configures the three streaming modes and checks the return code, the applied profile and what
// the simulated instrument logged. ForEachMode fixes the link to Ethernet and hands each mode to a
// check, and Sent reads a value at a byte offset of the configuration record. Tests of a failure
// after a good configuration make the good one first, so that there is a state to compare with.
// The last tests cover the short profiles and the plain commands, which send the record of the
// latest configuration again.
template <typename Check>
void ForEachMode(Check check, std::uint16_t model = kDefaultModel) {
    test::ForEachMode(Link::kEthernet, check, model);
}

// The three parts depend on their order, since the transfer size that one mode leaves decides
// whether the next has to send its own.
TEST(StreamConfiguration, SendsItsStepsInOrderAndTheTransferSizeOnlyWhenItChanges) {
    OpenRig rig(Link::kEthernet, kZeroIfModel);
    // The mode comes in by value, so each call configures a copy. What carries over from call to
    // call is the state behind the device handle.
    const auto steps = [&](auto mode) {
        rig.Log().Clear();
        EXPECT_EQ(mode.Configure(), RC_Ok);
        return rig.Log().Summary();
    };
    Iqs iqs(rig);
    iqs.profile.TriggerSource = TriggerSource_PowerLevel;
    // With the power trigger the round from the 149x32 query to the last 5x1 query is expected
    // twice, and the receive timeout only in the first. ElementsAre also rules out any further
    // step, such as a transfer size.
    EXPECT_THAT(steps(iqs), ElementsAre("query 149x32", "rx timeout 2000", "instruction 7(0)",
                                        "instruction 2(0)", "query 5x1", "prepare start", "instruction 8(0)",
                                        "query 5x1", "query 149x32", "instruction 7(0)", "instruction 2(0)",
                                        "query 5x1", "prepare start", "instruction 8(0)", "query 5x1"));
    Rta rta(rig);
    rta.profile.SyncMode = 2;
    // The table must go out after the start is prepared and before instruction 8.
    EXPECT_THAT(steps(rta), ElementsAre("transfer size 1", "query 137x12", "query 149x32", "rx timeout 2000",
                                        "query 149x32", "instruction 7(0)", "instruction 2(0)", "query 5x1",
                                        "prepare start", "table 235[523]", "instruction 8(0)", "query 5x1"));
    Det det(rig);
    det.profile.SampleCount = 800;  // as many bytes to a packet as the real-time spectrum has
    // The size goes from 1 to 4 here. The second call asks for the same size again, so its first
    // step is already the query.
    EXPECT_EQ(steps(det).front(), "transfer size 4");
    EXPECT_EQ(steps(det).front(), "query 149x32");
}

TEST(StreamConfiguration, ReplacesWhatTheInstrumentCannotDo) {
    // The inputs are wrong all at once, and configuring must still succeed: each is replaced in
    // the applied profile and none is refused.
    ForEachMode([](Rig& rig, auto& mode) {
        auto& in = mode.profile;
        in.CenterFreq = 1e12;
        in.Decimation = 100;
        in.BusTimeout = 0;
        in.TriggerSource = 7;
        in.SyncMode = 2;
        // For option B, 2 lies within its range of 0 to 3 and still comes back as 0, so the range
        // is not the only rule that decides it.
        in.TriggerOptionA = in.TriggerOptionB = in.TriggerOptionC = 2;
        in.TriggerOptionD = in.AuxMode = 9;
        in.Atten = 20;
        in.IFGainColumn = 200;
        in.OffsetMode = 2;
        in.QDCMode = QDCMode_Manual;
        in.QDCTerm3 = -1;
        in.OffsetA = -5;
        in.Reserved1 = 1;
        ASSERT_EQ(mode.Configure(), RC_Ok);

        const auto& out = mode.applied;
        // A decimation goes down to a power of two, here from 100 to 64, while the centre
        // frequency and the timeout stop at their nearest limits.
        EXPECT_EQ(std::tuple(out.CenterFreq, out.Decimation, out.BusTimeout), std::tuple(9.5e9, 64U, 1U));
        EXPECT_EQ(std::tuple(out.TriggerSource, out.SyncMode), std::tuple(1, 0));
        EXPECT_EQ(std::tuple(out.TriggerOptionA, out.TriggerOptionB, out.TriggerOptionC),
                  std::tuple(0, 0, 1));
        EXPECT_EQ(std::tuple(out.TriggerOptionD, out.AuxMode, out.IFGainColumn), std::tuple(4, 3, 5));
        EXPECT_EQ(std::tuple(out.RefLevel, out.Atten), std::tuple(10, 20));
        EXPECT_EQ(std::tuple(out.OffsetMode, out.OffsetA, out.QDCMode, out.QDCTerm3),
                  std::tuple(1, 0, 0, -0.2F));
        EXPECT_EQ(out.Reserved1, 0U);
        EXPECT_EQ(Sent<std::int8_t>(rig, 20), -13);
    });
}

TEST(StreamConfiguration, TriggerSourcesGoOutAsTheInstrumentsCodes) {
    ForEachMode([](Rig& rig, auto& mode) {
        // `mode` is an auto& parameter, so its decltype is a reference; compared with plain Rta
        // this would be false in every mode.
        const bool has_mask = std::is_same_v<decltype(mode), Rta&>;
        // Source 8 must stay last, because the check after the loop looks at what it left in the
        // applied profile. Without a mask trigger it goes out as 5, the code of source 2, and is
        // applied as source 2.
        const std::pair<int, int> kCodes[] = {
            {-1, 2}, {1, 0}, {2, 5}, {3, 4}, {4, 1}, {5, 7}, {6, 6}, {10, 9}, {8, has_mask ? 8 : 5}};
        for (const auto& [source, code] : kCodes) {
            mode.profile.TriggerSource = source;
            ASSERT_EQ(mode.Configure(), RC_Ok);
            EXPECT_EQ(Sent<std::uint8_t>(rig, 64), code) << source;
        }
        EXPECT_EQ(mode.applied.TriggerSource, has_mask ? 8 : 2);
    });
}

using StreamTriggerMode = LinkTest;

// A trigger mode is unsigned, and any but 0 is a stream without end: in the record and the applied profile,
// as in the Ethernet link's request, which carries the host's word and no count, once for the whole stream.
TEST_P(StreamTriggerMode, AnyButZeroIsContinuousInTheRecordAndTheRequest) {
    // The two large words are negative when read as signed, so a test for "greater than 0" on a
    // signed copy would miss them.
    for (const std::uint32_t word : {1U, 0x80000000U, 0xFFFFFFFFU}) {
        ForEachMode(GetParam(), [&](Rig& rig, auto& mode) {
            SCOPED_TRACE(word);
            mode.profile.TriggerMode = word;
            ASSERT_EQ(mode.Configure(), RC_Ok);
            EXPECT_EQ(mode.applied.TriggerMode, TriggerMode_Continuous);
            EXPECT_EQ(Sent<std::uint8_t>(rig, 65), 1);
            EXPECT_EQ(mode.Packets(), 1U);
            // Counting the requests only after three reads shows that a read does not send one of
            // its own.
            for (int read = 0; read < 3; ++read) ASSERT_EQ(ReadPatiently(mode), RC_Ok) << read;

            const std::vector<sim::Command> requests = rig.Log().Commands(Kind::kPacketRequest, 0);
            ASSERT_EQ(requests.size(), GetParam() == Link::kEthernet ? 1U : 0U);
            for (const sim::Command& request : requests) {
                EXPECT_EQ(request.data.size(), 28U);  // bytes per read, packet format, trigger mode
                // The last four of the 28 bytes hold the word as the host gave it, even where the
                // applied profile says TriggerMode_Continuous.
                EXPECT_EQ(sim::Get<std::uint32_t>(request.data, 24), word);
            }
        });
    }
}

VEXO_TEST_ON_BOTH_LINKS(StreamTriggerMode);

TEST(StreamConfiguration, TriggerTimesBecomeTicks) {
    ForEachMode([](Rig& rig, auto& mode) {
        auto& in = mode.profile;
        in.Decimation = 4;  // which leaves a latency of 19 ticks
        in.TriggerSource = 4;
        // At decimation 4 a sample lasts 4 ticks: (103 + 19) / 4 is 30.5, so 30 samples are sent,
        // and 30 * 4 - 19 gives back the 101 ticks that are applied. The delay is rounded to the
        // nearest tick instead, from 1000.6 to 1001.
        in.PostTriggerTime = 103 * kTickS;
        in.TriggerDelay = 1000.6 * kTickS;
        in.TriggerWindow = 0.035;
        in.RepeatEnable = 1;
        in.RepeatPeriod = 0.01;
        in.RepeatCount = 9;
        ASSERT_EQ(mode.Configure(), RC_Ok);
        EXPECT_EQ(Sent<std::uint16_t>(rig, 84), 30);
        EXPECT_DOUBLE_EQ(mode.applied.PostTriggerTime, 101 * kTickS);
        EXPECT_EQ(Sent<std::uint32_t>(rig, 72), 1001U);
        EXPECT_DOUBLE_EQ(mode.applied.TriggerDelay, 1001 * kTickS);
        EXPECT_EQ(Sent<std::uint32_t>(rig, 76), 1'000'000U);
        EXPECT_EQ(Sent<std::uint32_t>(rig, 80), 3'500'000U);
        // The window of 3,500,000 ticks has room for three whole periods of 1,000,000. The count
        // sent includes the first acquisition, the applied one only the repeats, so 9 becomes 3 in
        // the record and 2 in the profile.
        EXPECT_EQ(Sent<std::uint16_t>(rig, 68), 3);
        EXPECT_EQ(mode.applied.RepeatCount, 2);

        // The period grows to hold an acquisition, and the window to hold the period.
        in.RepeatPeriod = in.TriggerWindow = 0;
        in.PostTriggerTime = 1;
        ASSERT_EQ(mode.Configure(), RC_Ok);
        // The expected period comes from the count in the record just sent, plus 160, at 4 ticks a
        // sample. The window has to hold the delay of 1001 ticks as well.
        const std::uint64_t period = 4 * (Sent<std::uint64_t>(rig, 88) + 160);
        EXPECT_EQ(Sent<std::uint32_t>(rig, 76), period);
        EXPECT_EQ(Sent<std::uint32_t>(rig, 80), period + 1001);
        // One second would be 25,000,000 samples at this decimation; the field stops at 8000.
        EXPECT_EQ(Sent<std::uint16_t>(rig, 84), 8000);

        // RepeatEnable is still 1 in the profile, but a stream without end has nothing to repeat.
        // It is switched off, and the record carries 1 for no repeats.
        in.TriggerMode = TriggerMode_Continuous;
        ASSERT_EQ(mode.Configure(), RC_Ok);
        EXPECT_EQ(Sent<std::uint16_t>(rig, 68), 1);
        EXPECT_EQ(std::tuple(mode.applied.RepeatEnable, mode.applied.RepeatCount), std::tuple(0, 0));
    });
}

TEST(StreamConfiguration, PowerTriggerCountsAndThresholdStayInRange) {
    ForEachMode([](Rig& rig, auto& mode) {
        auto& in = mode.profile;
        in.TriggerSource = TriggerSource_PowerLevel;
        in.Decimation = 2;  // a latency of 23 ticks
        in.PreTriggerTime = 99.5 * kTickS;
        in.PostTriggerTime = 50.5 * kTickS;
        in.TriggerLevel = -200;
        ASSERT_EQ(mode.Configure(), RC_Ok);
        EXPECT_EQ(Sent<std::uint32_t>(rig, 100), 100U);
        // A sample lasts 2 ticks here. The 100 ticks before the trigger are 50 samples; after it,
        // (50.5 + 23) / 2 is 36.75, cut to 36, which makes 86 in all. Those 36 samples give back
        // 36 * 2 - 23, or 49 ticks.
        EXPECT_EQ(Sent<std::uint16_t>(rig, 84), 86);
        // A level far too low ends at a threshold of 1, not 0, and one far too high at the largest
        // u32. Converting a floating-point value beyond that range to the integer without a limit
        // would be undefined.
        EXPECT_EQ(Sent<std::uint32_t>(rig, 96), 1U);
        EXPECT_DOUBLE_EQ(mode.applied.PreTriggerTime, 100 * kTickS);
        EXPECT_NEAR(mode.applied.PostTriggerTime, 49 * kTickS, 1e-15);

        in.PreTriggerTime = in.PostTriggerTime = -1;
        in.TriggerLevel = 100;
        ASSERT_EQ(mode.Configure(), RC_Ok);
        EXPECT_EQ(Sent<std::uint32_t>(rig, 100), 0U);
        // No time before or after the trigger still leaves the latency: 23 / 2, cut to 11 samples.
        EXPECT_EQ(Sent<std::uint16_t>(rig, 84), 11);
        EXPECT_EQ(Sent<std::uint32_t>(rig, 96), UINT32_MAX);

        // The real-time spectrum asks once before it starts.
        rig.Faults().RefuseQuery(sim::kDeviceStateRegister, {.skip = std::is_same_v<decltype(mode), Rta&>});
        EXPECT_EQ(mode.Configure(), RC_BusTransferFailed);
        // The profile still asks for -1; the 0 is what the last successful configuration applied.
        EXPECT_EQ(mode.applied.PreTriggerTime, 0);
    });
}

TEST(StreamConfiguration, HardwareDecimationIsHiddenFromTheHost) {
    ForEachMode(
        [](Rig& rig, auto& mode) {
            // The record carries 16 times what the host is told: 5 is applied as 4 and sent as 64,
            // and 4096 is applied as 256 and sent as 4096.
            for (const auto& [asked, applied] : {std::pair(5U, 4U), std::pair(4096U, 256U)}) {
                mode.profile.Decimation = asked;
                ASSERT_EQ(mode.Configure(), RC_Ok);
                EXPECT_EQ(mode.applied.Decimation, applied);
                EXPECT_EQ(Sent<std::uint32_t>(rig, 116), 16 * applied);
            }
        },
        kDecimatingModel);
}

TEST(StreamConfiguration, LaterCommandsCarryTheSyncStateThatWasFound) {
    ForEachMode([](Rig& rig, auto& mode) {
        rig.Faults().Force({.status = 0x011F});
        ASSERT_EQ(mode.Configure(), RC_Ok);
        // The order matters: the configuration record went out with 0 at byte 112, and the state
        // found is applied afterwards, so a later command is the first to carry 1 there.
        ASSERT_EQ(IQS_SyncTimer(mode.device), RC_Ok);
        EXPECT_EQ(mode.applied.SyncMode, 1);
        EXPECT_EQ(Sent<std::uint8_t>(rig, 112), 0);
        EXPECT_EQ(rig.Log().LastSent(sim::kSyncTimer)[112], 1);
    });
}

TEST(StreamConfiguration, FailureLeavesTheLastConfigurationAsItWas) {
    ForEachMode([](Rig& rig, auto& mode) {
        EXPECT_EQ(mode.Read(), RC_InvalidConfiguration);
        // Each field is set back to 0 before the next is tried, so each refusal has one cause. The
        // empty log below shows that NaN is caught before anything is sent.
        for (double* field : {&mode.profile.TriggerDelay, &mode.profile.TriggerLevel}) {
            *field = NAN;
            EXPECT_EQ(mode.Configure(), RC_InvalidConfiguration);
            *field = 0;
        }
        EXPECT_THAT(rig.Log().Summary(), IsEmpty());
        ASSERT_EQ(mode.Configure(), RC_Ok);

        // With the stop refused, the earlier configuration must stay usable: the applied centre is
        // still 1e9, not 2e9, and reading goes on.
        rig.Faults().RefuseInstruction(sim::kStopRx);
        mode.profile.CenterFreq = 2e9;
        EXPECT_EQ(mode.Configure(), RC_DeviceNotReady);
        EXPECT_EQ(mode.applied.CenterFreq, 1e9);
        EXPECT_EQ(mode.Read(), RC_Ok);
    });
    ForEachMode([](Rig&, auto& mode) { EXPECT_EQ(mode.Configure(), RC_InvalidConfiguration); },
                kWidebandModel);
}

// An RF calibration whose gain states all give at least some 460 dB more than any reference level asks: no
// state reaches it, even 199 dB up.
void GiveNoGainStateThatReachesAReferenceLevel(OpenRig& rig) {
    std::istringstream lines(sim::RfCalText(rig.Instrument().Response()));
    std::string text;
    int highest_levels = -1;  // lines of the table still to come, once its heading is found
    for (std::string line; std::getline(lines, line);) {
        // The counter is tested before the heading is looked for, so the heading line itself stays
        // as it is and exactly the kGainStates lines after it are changed. Below zero it only goes
        // on falling, which changes nothing.
        if (highest_levels-- > 0) line = std::regex_replace(line, std::regex("-?[0-9][0-9.e+-]*"), "500");
        if (line.starts_with("*Highest levels")) highest_levels = sim::Hardware::kGainStates;
        text += line + "\n";
    }
    // The file has to be written before the device is opened again, since the change is to take
    // effect on opening.
    rig.WriteCalFile("rfacal", text);
    rig.Reopen();
}

// No record is sent, since it would name a level that is not applied, and nothing is there to read. The
// sweep, whose plan takes the gain, has no plan for such a profile.
TEST(StreamConfiguration, AReferenceLevelThatNoGainStateReachesIsNotSupported) {
    ForEachMode([](Rig& rig, auto& mode) {
        // The check receives a plain Rig&. The downcast is valid only as long as ForEachMode hands
        // over an OpenRig.
        GiveNoGainStateThatReachesAReferenceLevel(static_cast<OpenRig&>(rig));
        EXPECT_EQ(mode.Configure(), RC_NotSupported);
        EXPECT_THAT(rig.Log().Commands(Kind::kInstruction, sim::kConfigureRx), IsEmpty());
        EXPECT_EQ(mode.Read(), RC_InvalidConfiguration);
    });

    OpenRig rig(Link::kEthernet);
    GiveNoGainStateThatReachesAReferenceLevel(rig);
    Iqs iqs(rig);
    EXPECT_EQ(::IQS_MultiDevice_WaitExternalSync(rig.Handle(), &iqs.profile), RC_NotSupported);
    SWP_Profile sweep{};
    SWP_TraceInfo trace{};
    ASSERT_EQ(::SWP_ProfileDeInit(rig.Handle(), &sweep), RC_Ok);
    // The sweep reports a different code from the streams, because it fails for want of a plan.
    EXPECT_EQ(::SWP_Configuration(rig.Handle(), &sweep, &sweep, &trace), RC_InvalidConfiguration);
    EXPECT_THAT(rig.Log().Commands(Kind::kInstruction, sim::kConfigureRx), IsEmpty());
}

TEST(StreamConfiguration, ReadersKeepWithinSmallerSizesThatAFailureHasReported) {
    OpenRig rig(Link::kEthernet);
    // `size` must be a reference into the mode's own profile, or the second Configure would ask
    // for the old size. A count of 3000 shrinks by 187 to 2813, and the refusal applies once, so
    // that the next mode on the same rig can be configured.
    const auto shrink_and_fail = [&](auto& mode, auto& size) {
        ASSERT_EQ(mode.Configure(), RC_Ok);
        size -= size / 16;
        rig.Faults().RefuseInstruction(sim::kStopRx, {.times = 1});
        ASSERT_EQ(mode.Configure(), RC_DeviceNotReady);
    };
    Det det(rig);
    det.profile.SampleCount = 3000;
    shrink_and_fail(det, det.profile.SampleCount);
    // The stream still has packets of the first, larger size, so a reader that now expects less
    // must report a mismatch and not write past its buffer.
    EXPECT_EQ(det.Read(), RC_PacketMismatch);

    Rta rta(rig);
    rta.profile.FrameTime = 2e-3;
    shrink_and_fail(rta, rta.profile.FrameTime);
    EXPECT_EQ(rta.Read(), RC_PacketMismatch);

    // The copy takes 4 bytes a sample, which of an int32 block is half its bytes.
    for (const std::uint32_t format : {IQDataFormat_Int16, IQDataFormat_Int32}) {
        Iqs iqs(rig);
        iqs.profile.DataFormat = format;
        iqs.profile.SampleCount = 3000;
        shrink_and_fail(iqs, iqs.profile.SampleCount);
        // The block is sized from the info that the failed call left behind, and the guard behind
        // it shows any write beyond that.
        GuardedBlock block(4 * iqs.info.SamplesPerPacket);
        EXPECT_EQ(IQS_GetIQStream_Data(iqs.device, block.Data()), RC_PacketMismatch) << format;
        EXPECT_TRUE(block.GuardIsIntact());
    }
}

// `out` may be `in`, and a short profile must send what the full one with the same values sends.
template <typename M, typename EzProfile, typename Info>
void ExpectSameAsFullProfile(Rig& rig, M full, std::int32_t (*defaults)(DeviceObject**, EzProfile*),
                             std::int32_t (*configure)(DeviceObject**, const EzProfile*, EzProfile*, Info*)) {
    EzProfile profile;
    ASSERT_EQ(defaults(full.device, &profile), RC_Ok);
    // The bus trigger is set only on the full profile; the short one stands for it without being
    // told.
    full.profile.TriggerSource = TriggerSource_Bus;
    profile.CenterFreq = full.profile.CenterFreq = 3e9;
    profile.Decimation = full.profile.Decimation = 12;
    ASSERT_EQ(full.Configure(), RC_Ok);
    const sim::Bytes record = rig.Log().LastSent(sim::kConfigureRx);

    // Input and output are the same object here, so a configuration that wrote its result before
    // it had read all its input would send a different record.
    ASSERT_EQ(configure(full.device, &profile, &profile, &full.info), RC_Ok);
    EXPECT_EQ(rig.Log().LastSent(sim::kConfigureRx), record);
    EXPECT_EQ(profile.Decimation, 8U);

    // The 7s are marks: after a start that is refused, `out` must still hold them, and the 0 in
    // the decimation as well.
    EzProfile out{.CenterFreq = 7, .RefClockFreq = 7};
    rig.Faults().RefuseInstruction(sim::kStartRx, {.times = 1});
    EXPECT_EQ(configure(full.device, &profile, &out, &full.info), RC_DeviceNotReady);
    EXPECT_EQ(std::tuple(out.CenterFreq, out.Decimation, out.RefClockFreq), std::tuple(7, 0U, 7));
}

TEST(StreamConfiguration, ShortProfilesStandForFullOnes) {
    OpenRig rig(Link::kEthernet, kZeroIfModel);
    ExpectSameAsFullProfile(rig, Iqs(rig), IQS_EZProfileDeInit, IQS_EZConfiguration);
    ExpectSameAsFullProfile(rig, Det(rig), DET_EZProfileDeInit, DET_EZConfiguration);
    Rta rta(rig);
    // Frame time and frame detector are set on the full profile alone, to match what a short one
    // implies.
    rta.profile.FrameTime = 1;
    rta.profile.FrameDetector = FrameDetector_Last;
    ExpectSameAsFullProfile(rig, rta, RTA_EZProfileDeInit, RTA_EZConfiguration);
}

TEST(StreamCommands, EachSendsItsInstructionWithTheCurrentRecord) {
    OpenRig rig(Link::kEthernet);
    // The host is a temporary. The commands below, also those of the other two modes, work from
    // the configuration that it leaves in the device.
    ASSERT_EQ(Det(rig).Configure(), RC_Ok);
    const sim::Bytes record = rig.Log().LastSent(sim::kConfigureRx);

    const std::pair<std::uint8_t, std::vector<std::int32_t (*)(DeviceObject**)>> kCommands[] = {
        {5, {IQS_BusTriggerStart, DET_BusTriggerStart, RTA_BusTriggerStart}},
        {6, {IQS_BusTriggerStop, DET_BusTriggerStop, RTA_BusTriggerStop}},
        {33,
         {IQS_SyncTimer, DET_SyncTimer, RTA_SyncTimer, IQS_SyncTimerByExtTrigger_Single,
          DET_SyncTimerByExtTrigger_Single, RTA_SyncTimerByExtTrigger_Single}},
        {24, {IQS_MultiDevice_Run}},
        {29, {RTA_SpectrumMaskTrigger_Run}},
        {30, {RTA_SpectrumMaskTrigger_Stop}}};
    for (const auto& [code, functions] : kCommands) {
        for (const auto function : functions) EXPECT_EQ(function(rig.Handle()), RC_Ok);
        // The log is not cleared between codes, so commands are counted by code, for example six
        // for 33. The record is compared only for the last command of each code.
        EXPECT_EQ(rig.Log().Commands(Kind::kInstruction, code).size(), functions.size());
        EXPECT_EQ(rig.Log().LastSent(code), record);
    }
}

}  // namespace
}  // namespace vexo::test
