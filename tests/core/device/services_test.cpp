/*
 * Exercises the device calls of the C API against a simulated instrument. The parameterised tests
 * set a value or a fault on the instrument through `rig_`, make the call on the open handle, then
 * check the result code, the values given back and, in some, the traffic in the log. A recurring
 * theme is that a getter has a plain and a `_Realtime` form: the plain one gives what the host
 * already knows, the other asks the instrument, so the order of the calls matters. The last two
 * tests read the host's clock and need no instrument.
 */
#include <gmock/gmock.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "tests/harness/rig.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

using testing::ElementsAre;

using ServicesTest = OpenDeviceTest;

TEST_P(ServicesTest, SettersSendTheirParameterAndReportARefusal) {
    DeviceObject** device = rig_.Handle();
    // The first element fixes the pair type and the others convert to it. An automatic fan sends
    // (celsius + 40) * 100 with celsius held to -40..160: 25.5 gives 6550, 200 gives 20000 and -90
    // gives 0. States 0 and 1 send the two ends of that range whatever the temperature.
    for (const auto& [state, celsius] :
         {std::pair{0U, 50.F}, {1U, 50.F}, {2U, 25.5F}, {2U, 25.3F}, {2U, 200.F}, {2U, -90.F}}) {
        EXPECT_EQ(Device_SetFanState(device, state, celsius), RC_Ok);
    }
    EXPECT_EQ(Device_SetSysPowerState(device, SysPowerState_Off), RC_Ok);
    // A value other than Off goes out as 1, not as the 7 passed in.
    EXPECT_EQ(Device_SetSysPowerState(device, 7), RC_Ok);
    EXPECT_THAT(rig_.Log().Summary(),
                ElementsAre("instruction 32(0)", "instruction 32(20000)", "instruction 32(6550)",
                            "instruction 32(6530)", "instruction 32(20000)", "instruction 32(0)",
                            "instruction 247(0)", "instruction 247(1)"));
    // The last fan command was the one for -90, whose parameter is 0, so its whole record is
    // zeros.
    EXPECT_EQ(rig_.Log().LastSent(sim::kFanState), sim::Bytes(sim::kRxRecordBytes));

    // A NaN is no temperature, and an infinity is the bound on its side; a fan that is on or off needs none.
    rig_.Log().Clear();
    // The refusal happens on the host: the log stays empty.
    EXPECT_EQ(Device_SetFanState(device, FanState_Automatic, NAN), RC_InvalidConfiguration);
    EXPECT_THAT(rig_.Log().Summary(), testing::IsEmpty());
    for (const float celsius : {INFINITY, 160.F, -INFINITY, -40.F}) {
        EXPECT_EQ(Device_SetFanState(device, FanState_Automatic, celsius), RC_Ok) << celsius;
    }
    EXPECT_EQ(Device_SetFanState(device, FanState_Off, NAN), RC_Ok);
    EXPECT_THAT(rig_.Log().Summary(),
                ElementsAre("instruction 32(20000)", "instruction 32(20000)", "instruction 32(0)",
                            "instruction 32(0)", "instruction 32(20000)"));

    rig_.Faults().RefuseInstruction(sim::kFanState);
    EXPECT_EQ(Device_SetFanState(device, FanState_On, 0), RC_DeviceNotReady);
}

TEST_P(ServicesTest, AntennaAndOscillatorAreKnownOnceAskedFor) {
    DeviceObject** device = rig_.Handle();
    // 1 comes before 0 so that each setting differs from the state known until then. Setting the
    // antenna does not update that state, so the plain getter still disagrees until the realtime
    // one has asked.
    for (const std::uint32_t setting : {1U, 0U}) {
        std::uint32_t antenna = 9;
        std::uint32_t oscillator = 9;
        ASSERT_EQ(Device_SetGNSSAntennaState(device, setting), RC_Ok);
        EXPECT_EQ(Device_GetGNSSAntennaState(device, &antenna), RC_Ok);
        EXPECT_NE(antenna, setting);
        EXPECT_EQ(Device_GetGNSSAntennaState_Realtime(device, &antenna), RC_Ok);
        EXPECT_EQ(antenna, setting);

        ASSERT_EQ(Device_SetDOCXOWorkMode(device, setting), RC_Ok);
        // Here the realtime getter goes first, and the plain one then repeats its answer.
        EXPECT_EQ(Device_GetDOCXOWorkMode_Realtime(device, &oscillator), RC_Ok);
        EXPECT_EQ(oscillator, setting);
        EXPECT_EQ(Device_GetDOCXOWorkMode(device, &oscillator), RC_Ok);
        EXPECT_EQ(oscillator, setting);
    }
}

TEST_P(ServicesTest, GnssComesFromTheRegistersAndFromPackets) {
    DeviceObject** device = rig_.Handle();
    // The time holds two decimal numbers: day, month and year as 311299 in the upper half, hour,
    // minute and second as 235958 in the lower. They come back as 23:59:58 on 2099-12-31. The 0x0C
    // in the upper byte of the flags comes back as the 12.
    rig_.Instrument().SetGnss({.time = 311299ULL << 32 | 235958,
                               .latitude = 11,
                               .longitude = 22,
                               .altitude = 33,
                               .flags = 0x0C06,
                               .date_a = {0xA0, 0xA1, 0xA2, 0xA3},
                               .date_b = {0xB0, 0xB1, 0xB2, 0xB3}});
    // An ASSERT that fails in here leaves the lambda, not the test, so the code after a call of
    // `check` still runs.
    const auto check = [device](auto get_info, auto get_altitude, auto get_date) {
        GNSSInfo info{};
        std::uint16_t altitude = 0;
        std::array<std::uint8_t, 8> date{};
        ASSERT_EQ(get_info(device, &info), RC_Ok);
        ASSERT_EQ(get_altitude(device, &altitude), RC_Ok);
        ASSERT_EQ(get_date(device, date.data()), RC_Ok);
        EXPECT_THAT(info, testing::FieldsAre(11, 22, 33, 12, 1, 0, 1, 1, 23, 59, 58, 2099, 12, 31));
        EXPECT_EQ(altitude, 33);
        // Each register gives its first byte first and its other three in reverse: A0, B0, then B3
        // to B1, then A3 to A1.
        EXPECT_THAT(date, ElementsAre(0xA0, 0xB0, 0xB3, 0xB2, 0xB1, 0xA3, 0xA2, 0xA1));
    };
    check(Device_GetGNSSInfo_Realtime, Device_GetGNSSAltitude_Realtime, Device_GetGNSS_SatDate_Realtime);

    IQS_Profile profile;
    IQStream block{};
    IQS_ProfileDeInit(device, &profile);
    // Nothing in this test issues a trigger, so the stream must run without one.
    profile.TriggerSource = TriggerSource_FreeRun;
    ASSERT_EQ(IQS_Configuration(device, &profile, &profile, &block.StreamInfo), RC_Ok);
    ASSERT_EQ(IQS_GetIQStream_PM1(device, &block), RC_Ok);
    check(Device_GetGNSSInfo, Device_GetGNSSAltitude, Device_GetGNSS_SatDate);

    std::array<std::uint16_t, 6> t{};
    // This time is taken from the fetched block itself, so it shows that the packed form also
    // travels with the samples.
    ASSERT_EQ(Device_AnysisGNSSTime(block.DeviceState.GNSSTime, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5]),
              RC_Ok);
    EXPECT_THAT(t, ElementsAre(23, 59, 58, 2099, 12, 31));
}

TEST_P(ServicesTest, AFailedQueryStillGivesWhatIsKnown) {
    DeviceObject** device = rig_.Handle();
    DeviceState state{};
    rig_.Instrument().SetTemperature(3100);
    ASSERT_EQ(Device_QueryDeviceState(device, &state), RC_Ok);
    // 2500 was known before the instrument's temperature changed to 3100; the plain query does not
    // ask again.
    EXPECT_EQ(state.Temperature, 2500);
    ASSERT_EQ(Device_QueryDeviceState_Realtime(device, &state), RC_Ok);
    EXPECT_EQ(state.Temperature, 3100);

    // Cleared so that the 3100 below has to be written by the failing call and cannot be left over
    // from the one before.
    state = {};
    rig_.Faults().RefuseQuery(sim::kDeviceStateRegister);
    EXPECT_EQ(Device_QueryDeviceState_Realtime(device, &state), RC_BusTransferFailed);
    EXPECT_EQ(state.Temperature, 3100);

    // The ones mark bytes that the call leaves alone. Register A is read and gives zeros for bytes
    // 0 and 5 to 7, while bytes 1 to 4 belong to the refused register B and keep their ones.
    std::array<std::uint8_t, 8> date{1, 1, 1, 1, 1, 1, 1, 1};
    rig_.Faults().RefuseQuery(sim::kSatelliteDateBRegister);
    EXPECT_EQ(Device_GetGNSS_SatDate_Realtime(device, date.data()), RC_BusTransferFailed);
    EXPECT_THAT(date, ElementsAre(0, 1, 1, 1, 1, 0, 0, 0));
}

TEST_P(ServicesTest, TheInstrumentTellsWhoItIs) {
    const sim::Identity& id = rig_.Instrument().Id();
    for (const auto query : {Device_QueryDeviceInfo, Device_QueryDeviceInfo_Realtime}) {
        DeviceInfo info{};
        ASSERT_EQ(query(rig_.Handle(), &info), RC_Ok);
        EXPECT_THAT(
            info, testing::FieldsAre(id.uid, id.model, id.hardware_version, id.mcu_version, id.fpga_version));
    }
    std::uint64_t uid = 0;
    std::uint32_t extension = 0;
    ASSERT_EQ(Device_GetFullUID(rig_.Handle(), &uid, &extension), RC_Ok);
    EXPECT_EQ(std::pair(uid, extension), std::pair(id.uid, id.uid_extension));
}

TEST_P(ServicesTest, NetworkCommandsNeedEthernet) {
    const std::int32_t expected = GetParam() == Link::kEthernet ? RC_Ok : RC_NotSupported;
    // The words go out with their low byte first, so 0x04030201 is sent as 1, 2, 3, 4.
    const std::array<std::uint32_t, 4> address{0x04030201, 0, 0, 0x10000000};
    const std::uint32_t mask = 0x00FFFFFF;
    EXPECT_EQ(Device_SetIPAddr(rig_.Handle(), 0, address.data(), &mask), expected);
    EXPECT_EQ(Device_ChangeIPAddr(rig_.Handle(), 1, address.data(), nullptr), expected);
    if (expected == RC_Ok) {
        const std::vector<sim::Transfer> sent = rig_.Log().Transfers();
        // Four bytes for the second argument, then the address and the mask. With 0 the address is
        // one word, 12 bytes in all; with 1 it is four words and no mask follows, 20 bytes in all,
        // which is why a null mask is accepted there.
        EXPECT_THAT(sent.at(0).data, ElementsAre(0, 0, 0, 0, 1, 2, 3, 4, 255, 255, 255, 0));
        EXPECT_THAT(sent.at(1).data,
                    ElementsAre(1, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10));
    }
    EXPECT_EQ(Device_RestartNetwork(rig_.Handle()), expected);

    // The first write after a reset may still be taken. A later one has to say that it went nowhere.
    rig_.Unplug();
    DeviceState state;
    // The query needs a reply and fails even if its write is taken. It also uses up that first
    // write, so the reboot, which comes after it, has to report the loss.
    EXPECT_NE(Device_QueryDeviceState_Realtime(rig_.Handle(), &state), RC_Ok);
    EXPECT_NE(Device_Reboot(rig_.Handle()), RC_Ok);
}

// The level at which a sweep finds a tone, in dBm.
float SweptLevel(DeviceObject** device, double tone_hz) {
    SWP_Profile profile{};
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a float.
    EXPECT_EQ(SWP_ProfileDeInit(device, &profile), RC_Ok);
    // A span of 10 MHz centred on the tone. The flat-top window keeps the level right even when
    // the tone falls between two frequency points, which the 0.1 dB tolerance of the callers
    // relies on.
    profile.StartFreq = tone_hz - 5e6;
    profile.StopFreq = tone_hz + 5e6;
    profile.Window = WindowType_FlatTop;
    double frequency_hz = 0;
    float level_dbm = 0;
    EXPECT_EQ(MEAS_PeakSearch(device, &profile, &profile, &frequency_hz, &level_dbm), RC_Ok);
    return level_dbm;
}

TEST_P(ServicesTest, ACompensationThatIsNotFiniteIsRefusedAndTheOneBeforeKept) {
    constexpr double kToneHz = 1.0013e9;
    constexpr double kLevelDbm = -23.4;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr float kInfinityDb = std::numeric_limits<float>::infinity();
    constexpr float kNaNDb = std::numeric_limits<float>::quiet_NaN();
    struct Points {
        std::array<double, 2> frequencies_hz;
        std::array<float, 2> values_db;
    };
    // Each row has one bad number, so that both positions of both arrays are covered: second
    // value, first value, first frequency, second frequency.
    const Points refused[] = {{{0, 10e9}, {6, kNaNDb}},
                              {{0, 10e9}, {kInfinityDb, 6}},
                              {{kNaN, 10e9}, {6, 6}},
                              {{0, -kInfinity}, {6, 6}}};
    const auto refuse_each = [&] {
        for (const auto& [frequencies_hz, values_db] : refused) {
            EXPECT_EQ(Devcie_SetFreqResponseCompensation(rig_.Handle(), 1, frequencies_hz.data(),
                                                         values_db.data(), 2),
                      RC_InvalidConfiguration);
        }
    };
    rig_.PlayTone(kToneHz, kLevelDbm);

    // With no compensation set, a refused one must leave the level at -23.4 dBm. After the flat
    // one it must leave it at -17.4 dBm, so a refusal neither applies its points nor drops the
    // earlier ones.
    refuse_each();
    EXPECT_NEAR(SweptLevel(rig_.Handle(), kToneHz), kLevelDbm, 0.1);

    // A flat 6 dB, which every level gains.
    const Points flat{{0, 10e9}, {6, 6}};
    ASSERT_EQ(Devcie_SetFreqResponseCompensation(rig_.Handle(), 1, flat.frequencies_hz.data(),
                                                 flat.values_db.data(), 2),
              RC_Ok);
    refuse_each();
    EXPECT_NEAR(SweptLevel(rig_.Handle(), kToneHz), kLevelDbm + 6, 0.1);
}

VEXO_TEST_ON_BOTH_LINKS(ServicesTest);

using UsbQueryTest = OpenDeviceTest;

TEST_P(UsbQueryTest, AShortReplyIsTakenAfterTenTriesUnlessItIsOneByte) {
    DeviceState state{};
    rig_.Instrument().SetTemperature(-300);
    // Two bytes are just enough for the temperature: -300 needs both of them, and the status word
    // that did not arrive reads as 0.
    rig_.Faults().ShortenQueryReplies(2);
    EXPECT_EQ(Device_QueryDeviceState_Realtime(rig_.Handle(), &state), RC_Ok);
    EXPECT_EQ(std::pair(int{state.Temperature}, int{state.StatusWord}), std::pair(-300, 0));
    // A short reply is asked for again, and the tenth is accepted as it is.
    EXPECT_EQ(rig_.Log().Commands().size(), 10U);

    rig_.Faults().ShortenQueryReplies(1);
    EXPECT_EQ(Device_QueryDeviceState_Realtime(rig_.Handle(), &state), RC_BusTransferFailed);
}

VEXO_TEST_ON_USB(UsbQueryTest);

// The host's clock, read on either side of the call, brackets the time that it gives. An instant whose minute
// and second are the same would hide them swapped, so the call is made again a second later.
TEST(Services, LocalTimeIsTheHostsClock) {
    // localtime_r fills a structure of the caller's, so `before` is not overwritten when `after`
    // is taken.
    const auto local = [](std::time_t time) {
        std::tm fields{};
        localtime_r(&time, &fields);
        return fields;
    };
    const auto second_of_day = [](const std::tm& fields) {
        return (fields.tm_hour * 60 + fields.tm_min) * 60 + fields.tm_sec;
    };
    for (int attempt = 0; attempt < 5; ++attempt) {
        // 99 is out of range for all three, so an output left unwritten fails the checks below.
        std::uint32_t hour = 99;
        std::uint32_t minute = 99;
        std::uint32_t second = 99;
        const std::tm before = local(std::time(nullptr));
        ASSERT_EQ(Device_GetLocalTime(&hour, &minute, &second, 0), RC_Ok);
        const std::tm after = local(std::time(nullptr));
        const bool ambiguous = before.tm_min == before.tm_sec || after.tm_min == after.tm_sec;
        // Midnight between the two readings would take the second of the day from 86399 back to 0,
        // and the bracket would not hold.
        if (ambiguous || before.tm_yday != after.tm_yday) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            continue;
        }
        ASSERT_LT(minute, 60U);
        // 60 is allowed, since a tm can hold a leap second.
        ASSERT_LT(second, 61U);
        const auto given = static_cast<int>((hour * 60 + minute) * 60 + second);
        EXPECT_GE(given, second_of_day(before));
        EXPECT_LE(given, second_of_day(after));
        return;
    }
    // Reached when all five attempts were skipped.
    FAIL() << "the clock never showed a minute that differs from its second";
}

TEST(Services, LocalTimeIsPrintedOnRequest) {
    std::uint32_t hour = 99;
    std::uint32_t minute = 99;
    std::uint32_t second = 99;
    testing::internal::CaptureStdout();
    Device_GetLocalTime(&hour, &minute, &second, 0);
    // The second call overwrites the outputs, so they match the line it prints. The expected text
    // has that one line, which shows that the call with 0 printed nothing. The numbers are not
    // padded: 09:05:03 would read 9:5:3.
    Device_GetLocalTime(&hour, &minute, &second, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nLocal time: " + std::to_string(hour) + ":" +
                                                          std::to_string(minute) + ":" +
                                                          std::to_string(second) + "\n");
    EXPECT_LT(hour, 24U);
}

}  // namespace
}  // namespace vexo::test
