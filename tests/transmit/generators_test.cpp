#include <cmath>

#include "tests/transmit/transmit_rig.hpp"

namespace vexo::test {
namespace {

using sim::Get;

using GeneratorTest = LinkTest;

TEST_P(GeneratorTest, VectorModesBecomePlayModesAndComeBack) {
    TransmitRig rig(GetParam(), kZeroIfModel);
    const struct {
        std::uint32_t mode;
        std::int32_t repeats;
        int path_code, play_mode;
        std::uint32_t repeats_sent, mode_back;
        std::int32_t repeats_back;
    } cases[] = {{0, 1, 0, 0, 1, 0, 1},   {1, 1, 6, 1, 1, 1, 1}, {2, 1, 6, 2, 1, 2, 1},
                 {2, -5, 6, 4, 1, 2, -1}, {2, 3, 6, 8, 3, 2, 3}, {4, 1, 6, 16, 1, 4, 1},
                 {5, 1, 6, 0, 1, 0, 1}};
    for (const auto& each : cases) {
        VSG_Profile profile;
        ASSERT_EQ(VSG_ProfileDeInit(rig.Handle(), &profile), RC_Ok);
        profile.GeneratorMode = each.mode;
        profile.RepeatCount = each.repeats;
        ASSERT_EQ(VSG_Configuration(rig.Handle(), &profile, &profile), RC_Ok);
        const sim::Bytes record = rig.Log().LastSent(sim::kConfigureTx);
        EXPECT_EQ(record[0x11], each.path_code) << each.mode;
        EXPECT_EQ(record[0x6B], each.play_mode) << each.mode;
        EXPECT_EQ(Get<std::uint32_t>(record, 0x78), each.repeats_sent) << each.mode;
        EXPECT_EQ(profile.GeneratorMode, each.mode_back);
        EXPECT_EQ(profile.RepeatCount, each.repeats_back);
        EXPECT_EQ(profile.OutputLevel, -35);
    }
}

TEST_P(GeneratorTest, PrivateParametersHoldUntilTheNextDefaults) {
    TransmitRig rig(GetParam(), kWidebandModel);
    VSG_Profile profile;
    VSG_PrivateParam params;
    VSG_ProfileDeInit(rig.Handle(), &profile);
    VSG_PrivateParamDeInit(rig.Handle(), &params);
    params.Mode = SIG_Mode_LevelSweep;
    params.WordE = 77;
    VSG_UpdatePrivateParam(rig.Handle(), &params);
    profile.GeneratorMode = VSG_GeneratorMode_Private;

    VSG_Profile out;
    ASSERT_EQ(VSG_Configuration(rig.Handle(), &profile, &out), RC_Ok);
    sim::Bytes record = rig.Log().LastSent(sim::kConfigureTx);
    EXPECT_EQ(record[0x11], 3);
    EXPECT_EQ(record[0x62], 77);
    EXPECT_EQ(Get<std::uint64_t>(record, 0xA0), 9'000'000'000U);

    VSG_ProfileDeInit(rig.Handle(), &out);
    ASSERT_EQ(VSG_Configuration(rig.Handle(), &profile, &out), RC_Ok);
    record = rig.Log().LastSent(sim::kConfigureTx);
    EXPECT_EQ(record[0x11], 6);
    EXPECT_EQ(record[0x62], 0);
}

TEST_P(GeneratorTest, AnAnalogSweepIsMappedThereAndBack) {
    TransmitRig rig(GetParam(), kAnalyserModel);
    ASG_Profile profile;
    ASSERT_EQ(ASG_ProfileDeInit(nullptr, &profile), RC_Ok);
    profile.GeneratorMode = ASG_GeneratorMode_FrequencySweep;
    profile.SweepShape = 2;
    profile.DwellTime = 0.25;
    profile.SelectorK = 9;
    std::uint32_t points = 0;
    ASSERT_EQ(ASG_Configuration(rig.Handle(), &profile, &profile, &points), RC_Ok);

    EXPECT_THAT(rig.Told(), testing::ElementsAre("instruction 19(0)"));
    const sim::Bytes record = rig.Log().LastSent(sim::kConfigureTx);
    EXPECT_EQ(Get<std::uint32_t>(record, 0x0C), 250'000U);
    EXPECT_EQ(record[0x28], 3);
    EXPECT_EQ(record[0x6B], 16);
    EXPECT_EQ(Get<std::uint32_t>(record, 0x84), 0x03000104U);
    EXPECT_EQ(points, 6000U);
    EXPECT_EQ(profile.GeneratorMode, 2U);
    EXPECT_EQ(profile.SweepShape, 2U);
    EXPECT_EQ(profile.DwellTime, 0.25);
    EXPECT_EQ(profile.SelectorK, 3U);
}

TEST_P(GeneratorTest, TheAnalogGeneratorKeepsToTheReceiversClockWhereTheyShareOne) {
    for (const auto& [model, clock_hz] : {std::pair{kZeroIfModel, 20e6}, {kAnalyserModel, 10e6}}) {
        TransmitRig rig(GetParam(), model);
        rig.StartReceiver([](IQS_Profile& receiver) {
            receiver.RefClockFreq = 20e6;
            receiver.SyncMode = 3;
        });

        ASG_Profile profile;
        ASG_ProfileDeInit(rig.Handle(), &profile);
        std::uint32_t points = 0;
        ASSERT_EQ(ASG_Configuration(rig.Handle(), &profile, &profile, &points), RC_Ok);
        EXPECT_EQ(profile.RefClockFreq, clock_hz);
        EXPECT_EQ(rig.Log().LastSent(sim::kConfigureTx)[0x91], model == kZeroIfModel ? 3 : 0);
    }
}

TEST_P(GeneratorTest, FailuresBeneathAreReported) {
    const auto configure_both = [](Rig& rig, double level_dbm) {
        ASG_Profile analog;
        VSG_Profile vector;
        std::uint32_t points = 0;
        ASG_ProfileDeInit(rig.Handle(), &analog);
        VSG_ProfileDeInit(rig.Handle(), &vector);
        analog.OutputLevel = vector.OutputLevel = level_dbm;
        return std::array{ASG_Configuration(rig.Handle(), &analog, &analog, &points),
                          VSG_Configuration(rig.Handle(), &vector, &vector)};
    };
    TransmitRig receiver(GetParam(), kDefaultModel);
    EXPECT_THAT(configure_both(receiver, -20), testing::Each(RC_ModelNotSupported));
    TransmitRig analyser(GetParam(), kAnalyserModel);
    EXPECT_THAT(configure_both(analyser, -20), testing::ElementsAre(RC_Ok, RC_ModelNotSupported));
    TransmitRig transmitter(GetParam(), kWidebandModel);
    EXPECT_THAT(configure_both(transmitter, NAN), testing::Each(RC_InvalidConfiguration));
    transmitter.Faults().RefuseInstruction(sim::kConfigureTx);
    EXPECT_THAT(configure_both(transmitter, -20), testing::Each(RC_BusTransferFailed));
}

TEST_P(GeneratorTest, ANaNIsRefusedUnsentAndAnInfinityIsTheLimitOnItsSide) {
    TransmitRig rig(GetParam(), kZeroIfModel);
    // With the receiver configured, its clock stands in for the analog generator's.
    rig.StartReceiver([](IQS_Profile&) {});
    // This family's transmitter tunes from where its receiver starts, and steps no further than it tunes.
    constexpr double kHighestHz = 6.37e9;
    const double lowest_hz = rig.Instrument().Response().Bands().front().start_hz;
    const double widest_step_hz = kHighestHz - lowest_hz;

    using A = ASG_Profile;
    ASG_Profile analog;
    ASG_ProfileDeInit(rig.Handle(), &analog);
    ExpectNaNRefusedAndInfinitiesHeld<A>(
        analog,
        {{&A::CWFreq, lowest_hz, kHighestHz},
         {&A::OutputLevel, -100, 23},
         {&A::SweepStartFreq, lowest_hz, kHighestHz},
         {&A::SweepStopFreq, lowest_hz, kHighestHz},
         {&A::SweepStepFreq, 1, widest_step_hz},
         {&A::LevelSweepStart, -100, 23},
         {&A::LevelSweepStop, -100, 23},
         {&A::DwellTime, 0, 3600}},
        {&A::LevelSweepStep, &A::RefClockFreq}, [&](const ASG_Profile& in, double A::*field) {
            rig.Log().Clear();
            ASG_Profile out{};
            out.*field = kUntouched;
            std::uint32_t points = 77;
            const std::int32_t result = ASG_Configuration(rig.Handle(), &in, &out, &points);
            if (result == RC_InvalidConfiguration) {
                EXPECT_EQ(points, 77U);
            }
            return Applied{.result = result, .written_back = out.*field, .told = AllTold(rig)};
        });

    using V = VSG_Profile;
    VSG_Profile vector;
    VSG_ProfileDeInit(rig.Handle(), &vector);
    ExpectNaNRefusedAndInfinitiesHeld<V>(
        vector,
        {{&V::CenterFreq, lowest_hz, kHighestHz}, {&V::OutputLevel, -100, 23}, {&V::SampleWidth, 1, 1024}},
        {&V::SampleClock, &V::RefClockFreq}, [&](const VSG_Profile& in, double V::*field) {
            rig.Log().Clear();
            VSG_Profile out{};
            out.*field = kUntouched;
            const std::int32_t result = VSG_Configuration(rig.Handle(), &in, &out);
            return Applied{.result = result, .written_back = out.*field, .told = AllTold(rig)};
        });

    // These come back with none of the profile's fields.
    using P = VSG_PrivateParam;
    VSG_PrivateParam params;
    VSG_PrivateParamDeInit(rig.Handle(), &params);
    ExpectNaNRefusedAndInfinitiesHeld<P>(
        params,
        {{&P::SweepStartFreq, lowest_hz, kHighestHz},
         {&P::SweepStopFreq, lowest_hz, kHighestHz},
         {&P::SweepStepFreq, 1, widest_step_hz},
         {&P::LevelSweepStart, -100, 23},
         {&P::LevelSweepStop, -100, 23},
         {&P::DwellTime, 0, 3.6e6}},
        {&P::LevelSweepStep, &P::GainFactorI, &P::GainFactorQ, &P::CountG},
        [&](const VSG_PrivateParam& private_param, double P::* /*field*/) {
            EXPECT_EQ(VSG_UpdatePrivateParam(rig.Handle(), &private_param), RC_Ok);
            rig.Log().Clear();
            VSG_Profile out{};
            const std::int32_t result = VSG_Configuration(rig.Handle(), &vector, &out);
            return Applied{.result = result, .written_back = kUntouched, .told = AllTold(rig)};
        });
}

TEST_P(GeneratorTest, TheStartAddressMustBeReadBack) {
    TransmitRig rig(GetParam(), kWidebandModel);
    EXPECT_EQ(VSG_Download_SetStartAddress(rig.Handle(), 1000, 0), RC_Ok);
    EXPECT_EQ(Get<std::uint32_t>(rig.Log().LastSent(sim::kDownloadAddress), 0xA8), 125U);
    EXPECT_THAT(rig.Told(), testing::ElementsAre("instruction 27(0)", "query 226x100"));

    rig.Log().Clear();
    rig.Faults().RefuseInstruction(sim::kDownloadAddress);
    EXPECT_EQ(VSG_Download_SetStartAddress(rig.Handle(), 2000, 0), RC_DownloadAddressMismatch);
    EXPECT_EQ(rig.Told().size(), 1U + 5U);
    rig.Faults().RefuseQuery(sim::kDownloadAddressRegister);
    EXPECT_EQ(VSG_Download_SetStartAddress(rig.Handle(), 2000, 0), RC_BusTransferFailed);
}

VEXO_TEST_ON_BOTH_LINKS(GeneratorTest);

}  // namespace
}  // namespace vexo::test
