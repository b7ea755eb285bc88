/*
 * Sweeps a known device on a simulated instrument through the public VNA calls, and compares the
 * readings with values computed here from the device and the analyser's error terms. A test fills
 * the profile, applies it, connects a device and reads a whole sweep or a single point.
 * Calibration measures a connected standard in between; readings are then held against the true
 * device instead of the raw one. The fixture shares the rig, the profile and its info, and
 * applying writes the clamped profile back. Tests of bad packets edit the coming ones and expect
 * an error.
 */
#include <chrono>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <tuple>

#include "core/calibration/cal_file.hpp"
#include "simulator/transmitter/cal_files.hpp"
#include "support/files.hpp"
#include "tests/harness/packet_edits.hpp"
#include "tests/harness/records.hpp"
#include "tests/harness/scratch_directory.hpp"
#include "tests/transmit/transmit_rig.hpp"

namespace vexo::test {
namespace {

using sim::Complex;
using testing::ElementsAre;
using U8 = std::uint8_t;

constexpr std::size_t kPoints = sim::kStoredTermsPoints;
constexpr double kStepHz = sim::kStoredTermsStepHz;
constexpr sim::DeviceUnderTest kDevice{
    .reflection = {0.3, -0.4}, .transmission = {0.1, 0.6}, .delay_s = 0.4e-9};

Complex TrueReflection(double hz) {
    return kDevice.ReflectionAt(hz);
}

Complex TrueTransmission(double hz) {
    return kDevice.TransmissionAt(hz);
}

// The usual one-port error model: the directivity adds to the reading, the tracking scales it, and
// the source match sends part of the reflection back to the device. With a tracking of 1 and the
// other terms 0 the raw reading is the true one. Transmission has a tracking term alone.
Complex RawReflection(double hz) {
    const sim::ErrorTerms terms = sim::ErrorTermsAt(hz);
    return terms.directivity +
           terms.reflection_tracking * TrueReflection(hz) / (1.0 - terms.source_match * TrueReflection(hz));
}

Complex RawTransmission(double hz) {
    return sim::ErrorTermsAt(hz).transmission_tracking * TrueTransmission(hz);
}

// An analyser with its kit file, but no stored terms.
class AnalyserTest : public LinkTest {
protected:
    // The stored terms are taken in at the open, so the file is removed and the rig reopened;
    // otherwise the readings would be corrected from the start.
    void SetUp() override {
        std::filesystem::remove(rig_.CalFile("vcr"));
        rig_.Reopen();
        ASSERT_EQ(VNA_ProfileDeInit(rig_.Handle(), &profile_), RC_Ok);
    }

    std::int32_t Apply() { return VNA_Configuration(rig_.Handle(), &profile_, &profile_, &info_); }

    // StopFreq keeps its default of 1 GHz. With a start and a step of 100 MHz that makes 10
    // points, which must equal kPoints, because the sweep calls get bare pointers to arrays of
    // that size. Changing one of these means changing the other.
    void Configure(std::uint32_t mode) {
        profile_.StartFreq = profile_.StepFreq = kStepHz;
        profile_.IFBandwidth = 1e6;
        profile_.MeasurementMode = mode;
        ASSERT_EQ(Apply(), RC_Ok);
    }

    void Calibrate(std::initializer_list<std::uint32_t> standards) {
        for (const std::uint32_t standard : standards) {
            rig_.Instrument().Connect(sim::kKit.at(standard));
            ASSERT_EQ(VNA_Calibration(rig_.Handle(), standard), RC_Ok);
        }
    }

    // The largest complex error of a sweep of kDevice.
    double ErrorAgainst(Complex (*expected)(double)) {
        rig_.Instrument().Connect(kDevice);
        std::vector<double> hz(kPoints), db(kPoints), degrees(kPoints);
        EXPECT_EQ(VNA_GetFullSweep(rig_.Handle(), hz.data(), db.data(), degrees.data()), RC_Ok);
        double worst = 0;
        for (std::size_t point = 0; point < kPoints; ++point) {
            EXPECT_EQ(hz[point], static_cast<double>(point + 1) * kStepHz);
            const Complex read =
                std::polar(std::pow(10, db[point] / 20), degrees[point] * std::numbers::pi / 180);
            const double error = std::abs(read - expected(hz[point]));
            // Written as a negation so that a NaN, for which the comparison is false, gets in and
            // becomes an infinity. With a plain greater-than it would pass unnoticed.
            if (!(error <= worst)) worst = std::isnan(error) ? INFINITY : error;
        }
        return worst;
    }

    void ExpectBothModesToRead(Complex (*reflection)(double), Complex (*transmission)(double)) {
        Configure(VNA_MeasurementMode_Reflection);
        EXPECT_LT(ErrorAgainst(reflection), 0.001);
        Configure(VNA_MeasurementMode_Through);
        EXPECT_LT(ErrorAgainst(transmission), 0.001);
    }

    // Writes into `point_`.
    std::int32_t ReadPoint() {
        return VNA_GetPartialSweep(rig_.Handle(), &point_[0], &point_[1], &point_[2], &index_);
    }

    TransmitRig rig_{GetParam(), kAnalyserModel};
    ScratchDirectory folder_;
    // Built from folder_, so it has to be declared after it: members are initialised in the order
    // of declaration.
    const std::string path_ = folder_.Path() / "terms.txt";
    VNA_Profile profile_{};
    VNA_Info info_{};
    std::array<double, 3> point_{};
    std::int32_t index_ = -1;
};

TEST_P(AnalyserTest, TheDefaultSweepIsStartedWithItsRecordAndATone) {
    ASSERT_EQ(Apply(), RC_Ok);
    EXPECT_THAT(info_, testing::FieldsAre(1e6, 1e9, 1e6, 1000, 3770));
    EXPECT_THAT(rig_.Told(), ElementsAre("instruction 20(0)", "instruction 22(0)", "query 5x1",
                                         "prepare start", "instruction 21(0)", "query 5x1"));
    sim::Bytes tone;
    while (tone.size() < 16384) sim::Append(tone, 0x16A216A2);
    EXPECT_THAT(rig_.SampleTransfers(), ElementsAre(tone));

    // Both channels count in the record: 2 * 3770 samples are 7540, and at 4 bytes each 30,160
    // bytes. Bytes that no PutAll names are held to 0.
    sim::Bytes expected(152);
    PutAll(expected, 0x0C, 321, 1, -10, 0, -40, 30, 30, 3);
    PutAll(expected, 0x30, 1'000'000LL, 1'000'000LL, 1'000'000'000LL, 1'000'000LL, 195'312LL, 0x01000003);
    PutAll(expected, 0x64, 1, 7540, 4000, U8{5});
    PutAll(expected, 0x78, 10'000'000'000LL, 200'000'000, 8, 32768, 30160, U8{8});
    EXPECT_EQ(rig_.Log().LastSent(sim::kStartVna), expected);
}

TEST_P(AnalyserTest, AReadHoldsTheWholePacket) {
    rig_.Instrument().Connect(kDevice);
    // 150 samples, then 7540, then 8192, which fill their power of two.
    for (const auto& [bandwidth_hz, bytes] : {std::pair{1e7, 2048U}, {200e3, 32768U}, {184'080.0, 33792U}}) {
        // The samples of both channels take 4 bytes each. 150 make 600 bytes and are read as 2048;
        // 7540 make 30,160 and are read as 32,768. 8192 make 32,768 by themselves, so with a
        // header the same read would be too short, and it grows by 1024 to 33,792.
        profile_.IFBandwidth = bandwidth_hz;
        ASSERT_EQ(Apply(), RC_Ok);
        EXPECT_EQ(ReadPoint(), RC_Ok);
        EXPECT_EQ(rig_.Log().Transfers().back().length, bytes);
    }
}

TEST_P(AnalyserTest, WhatCannotBeSweptIsRefusedUnsent) {
    EXPECT_EQ(ReadPoint(), RC_InvalidConfiguration);
    EXPECT_EQ(VNA_GetFullSweep(rig_.Handle(), &point_[0], &point_[1], &point_[2]), RC_InvalidConfiguration);
    EXPECT_EQ(VNA_Calibration(rig_.Handle(), 0), RC_InvalidConfiguration);
    // Each value passes the clamp and fails for what it makes of the sweep. A stop of 999 kHz lies
    // below the start of 1 MHz. A step of 99,900 Hz fits 10,000 times into the 999 MHz of the
    // default sweep, which gives 10,001 points, one too many. A bandwidth of 179 is within its
    // limits of 1 and 1e7 and still refused.
    for (const auto& [field, value] : {std::pair{&VNA_Profile::StopFreq, 999e3},
                                       {&VNA_Profile::StepFreq, 99'900.0},
                                       {&VNA_Profile::IFBandwidth, 179.0}}) {
        VNA_ProfileDeInit(rig_.Handle(), &profile_);
        profile_.*field = value;
        EXPECT_EQ(Apply(), RC_InvalidConfiguration) << value;
    }
    EXPECT_THAT(rig_.Log().Transfers(), testing::IsEmpty());

    VNA_ProfileDeInit(rig_.Handle(), &profile_);
    // One hertz more on the step, and it fits 9999 times: 10,000 points, the most that are
    // allowed.
    profile_.StepFreq = 99'901;
    EXPECT_EQ(Apply(), RC_Ok);
    EXPECT_EQ(info_.Points, VEXO_MAX_VNA_POINTS);
}

TEST_P(AnalyserTest, ANaNIsRefusedUnsentAndAnInfinityIsTheLimitOnItsSide) {
    using V = VNA_Profile;
    // Some limits give no sweep, and an infinity on their side must give none either.
    ExpectNaNRefusedAndInfinitiesHeld<V>(
        profile_,
        {{&V::CWFreq, 1000, 6e9},
         {&V::StartFreq, 1000, 6e9},
         {&V::StopFreq, 1000, 6e9},
         {&V::StepFreq, 1000, 6e9},
         {&V::SourceLevel, -127, 30},
         {&V::LevelL1, -127, 30},
         {&V::LevelL2, 30, 30},
         {&V::LevelL3, 30, 30},
         {&V::LevelL4, -100, 30},
         {&V::IFBandwidth, 1, 1e7},
         {&V::Reserved, 0, 1e5},
         {&V::RefClockFreq, 1e7, 1e8}},
        {}, [&](const VNA_Profile& in, double V::*field) {
            // The log, the output field and info_ are reset for every call, so what is reported
            // belongs to that call. On a refusal the point count must still be the 0 set here.
            rig_.Log().Clear();
            VNA_Profile out{};
            out.*field = kUntouched;
            info_ = {};
            const std::int32_t result = VNA_Configuration(rig_.Handle(), &in, &out, &info_);
            if (result == RC_InvalidConfiguration) {
                EXPECT_EQ(info_.Points, 0);
            }
            return Applied{.result = result, .written_back = out.*field, .told = AllTold(rig_)};
        });
}

TEST_P(AnalyserTest, ReadsTrueAfterCalibrationAndAfterSaveReopenAndLoad) {
    ExpectBothModesToRead(RawReflection, RawTransmission);
    Calibrate({VNA_Standard_Through});
    Configure(VNA_MeasurementMode_Reflection);
    Calibrate({VNA_Standard_Open, VNA_Standard_Short});
    // Open and short without the load do not make a set: reflection stays raw, while the through,
    // measured earlier in the other mode, already corrects transmission.
    ExpectBothModesToRead(RawReflection, TrueTransmission);
    Configure(VNA_MeasurementMode_Reflection);
    Calibrate({VNA_Standard_Load});
    ExpectBothModesToRead(TrueReflection, TrueTransmission);

    ASSERT_EQ(VNA_SaveCalibrationData(rig_.Handle(), path_.c_str()), RC_Ok);
    // The reopen drops the measured terms, so what corrects now comes from the file. It may be
    // loaded before there is a sweep or after, and both orders must read true.
    for (const bool configured_first : {false, true}) {
        rig_.Reopen();
        if (configured_first) Configure(VNA_MeasurementMode_Through);
        ASSERT_EQ(VNA_LoadCalibrationData(rig_.Handle(), path_.c_str()), RC_Ok);
        ExpectBothModesToRead(TrueReflection, TrueTransmission);
    }
}

TEST_P(AnalyserTest, StoredTermsServeFromTheOpenAndSurviveBadFiles) {
    rig_.WriteCalFile("vcr", sim::StoredTermsCalText());
    rig_.Reopen();
    EXPECT_EQ(VNA_LoadCalibrationData(rig_.Handle(), path_.c_str()), RC_Failed);
    folder_.Write("terms.txt", "100000 100000 2 8\n100000 0 0 0 0 1 0 1 0\n200000 0 zero");
    EXPECT_EQ(VNA_LoadCalibrationData(rig_.Handle(), path_.c_str()), RC_Failed);
    // Larger than any file of terms, so refused before it is read.
    folder_.WriteSparse("terms.txt", "100000 100000 2 8\n100000 0 0 0 0 1 0 1 0\n", std::uintmax_t{2} << 30);
    // The time limit is what shows that the size is looked at first; the return code could be the
    // same after a full read.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(VNA_LoadCalibrationData(rig_.Handle(), path_.c_str()), RC_Failed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
    EXPECT_EQ(VNA_SaveCalibrationData(rig_.Handle(), (path_ + "/below").c_str()), RC_Failed);
    ASSERT_EQ(Apply(), RC_Ok);  // another grid than theirs, which must leave no trace
    ExpectBothModesToRead(TrueReflection, TrueTransmission);

    // Values in the file are millionths, so 3,000,000,000 stands for 3000. It is also more than a
    // signed 32-bit integer holds. The load takes it and the save must refuse, and the refused
    // save must leave the old content in place.
    const std::string too_large = "1 1 1 8\n1 3000000000 0 0 0 1 0 1 0\n";
    folder_.Write("terms.txt", too_large);
    ASSERT_EQ(VNA_LoadCalibrationData(rig_.Handle(), path_.c_str()), RC_Ok);
    EXPECT_EQ(VNA_SaveCalibrationData(rig_.Handle(), path_.c_str()), RC_Failed);
    EXPECT_EQ(ReadWholeFile(path_, CalFile_MostBytes(CalFileKind::kVnaTerms)), too_large);
}

TEST_P(AnalyserTest, WithoutAKitTheThroughIsIdealAndItsFileHasNeutralReflectionTerms) {
    std::filesystem::remove(rig_.CalFile("vck"));
    rig_.Reopen();
    Configure(VNA_MeasurementMode_Through);
    Calibrate({VNA_Standard_Through});
    // Without the kit file the through standard counts as a perfect 1. The one in the simulator is
    // not, so each reading is off by the factor that the library could not know: the true value
    // divided by the transmission of the simulated through.
    EXPECT_LT(ErrorAgainst([](double hz) { return TrueTransmission(hz) / sim::kKit[3].TransmissionAt(hz); }),
              0.001);
    ASSERT_EQ(VNA_SaveCalibrationData(rig_.Handle(), path_.c_str()), RC_Ok);
    // The saved grid is in kilohertz, a start and step of 100 MHz with 10 points, and the terms
    // are in millionths. The reflection terms were not measured, so neutral ones are written: a
    // tracking of 1,000,000, that is 1, and 0 for the rest.
    EXPECT_THAT(ReadWholeFile(path_, CalFile_MostBytes(CalFileKind::kVnaTerms)).value(),
                testing::StartsWith("100000\t100000\t10\t8\n100000\t0\t0\t0\t0\t1000000\t0   "));
}

TEST_P(AnalyserTest, BeyondAKitsEndsItsEndValuesServe) {
    // The kit has two points, at 400 and 600 MHz, with a through of 0.5 and 0.25i. The frequencies
    // come from the header, as the first column of the rows is 0 here. kDevice itself is connected
    // as the through, so reading it again afterwards gives back the kit's value at each frequency.
    rig_.WriteCalFile("vck", "400000 200000 2 8\n0 0 0 0 0 0 0 500000 0\n0 0 0 0 0 0 0 0 250000\n");
    rig_.Reopen();
    Configure(VNA_MeasurementMode_Through);
    rig_.Instrument().Connect(kDevice);
    ASSERT_EQ(VNA_Calibration(rig_.Handle(), VNA_Standard_Through), RC_Ok);
    // Below 400 MHz the first value serves and above 600 MHz the last. Between the two there is no
    // interpolation: 500 MHz reads 0.5, the value of the point below.
    EXPECT_LT(ErrorAgainst([](double hz) { return hz < 600e6 ? Complex(0.5) : Complex(0, 0.25); }), 0.001);
}

// An analyser without errors, and a kit of ideal standards: what is read is what is connected.
TEST_P(AnalyserTest, APerfectLoadReadsZeroAtTheFloorAndCalibratesTheAnalyser) {
    // In millionths the row reads open 1, short -1, load 0 and through 1, each with an imaginary
    // part of 0.
    rig_.WriteCalFile("vck", "100000 100000 1 8\n100000 1000000 0 -1000000 0 0 0 1000000 0\n");
    rig_.Reopen();
    rig_.Instrument().ReplaceAnalyserErrors(
        sim::ErrorTerms{.reflection_tracking = 1, .transmission_tracking = 1});
    // As a quiet bin of the receiver: 20 log10 of the least magnitude that a float holds.
    const double floor_db = 20 * std::log10(double{std::numeric_limits<float>::min()});
    ASSERT_NEAR(floor_db, -758.6, 0.01);
    const auto expect_sweep = [&](Complex connected, double tolerance) {
        rig_.Instrument().Connect({.reflection = connected, .transmission = connected});
        std::vector<double> hz(kPoints), db(kPoints), degrees(kPoints);
        ASSERT_EQ(VNA_GetFullSweep(rig_.Handle(), hz.data(), db.data(), degrees.data()), RC_Ok);
        for (const std::size_t point : {std::size_t{0}, kPoints - 1}) {
            // A reading of 0 has no logarithm, so the floor is held exactly, not within a
            // tolerance, and the phase must be 0.
            if (connected == 0.0) {
                EXPECT_EQ(db[point], floor_db) << point;
                EXPECT_EQ(degrees[point], 0) << point;
            } else {
                const Complex read =
                    std::polar(std::pow(10, db[point] / 20), degrees[point] * std::numbers::pi / 180);
                EXPECT_LT(std::abs(read - connected), tolerance) << point;
            }
        }
    };
    for (const std::uint32_t mode : {VNA_MeasurementMode_Through, VNA_MeasurementMode_Reflection}) {
        Configure(mode);
        expect_sweep(0, 0);
        rig_.Instrument().Connect({});
        ASSERT_EQ(ReadPoint(), RC_Ok);
        EXPECT_EQ(point_[1], floor_db);
    }

    // Open, short and load, each as it truly is: the terms come out neutral, and read a value as it is.
    for (const auto& [standard, reflection] :
         {std::pair{VNA_Standard_Open, 1.0}, {VNA_Standard_Short, -1.0}, {VNA_Standard_Load, 0.0}}) {
        rig_.Instrument().Connect({.reflection = reflection});
        ASSERT_EQ(VNA_Calibration(rig_.Handle(), standard), RC_Ok) << standard;
    }
    expect_sweep({0.3, -0.4}, 0.001);
    expect_sweep(0, 0);
    ASSERT_EQ(VNA_SaveCalibrationData(rig_.Handle(), path_.c_str()), RC_Ok);
    EXPECT_THAT(ReadWholeFile(path_, CalFile_MostBytes(CalFileKind::kVnaTerms)).value(),
                testing::StartsWith("100000\t100000\t10\t8\n100000\t0\t0\t0\t0\t1000000\t0   "));

    // Terms without tracking leave no finite value at their point, of a reading of 0 least of all.
    folder_.Write("terms.txt", "100000 100000 1 8\n100000 0 0 0 0 0 0 0 0\n");
    ASSERT_EQ(VNA_LoadCalibrationData(rig_.Handle(), path_.c_str()), RC_Ok);
    std::vector<double> hz(kPoints), db(kPoints), degrees(kPoints);
    // A reading of 0 would give 0 / 0 and one of 0.5 a division by 0. Both must end in the error
    // code, not in RC_Ok with a NaN or an infinity.
    for (const double reflection : {0.0, 0.5}) {
        rig_.Instrument().Connect({.reflection = reflection});
        EXPECT_EQ(VNA_GetFullSweep(rig_.Handle(), hz.data(), db.data(), degrees.data()), RC_PacketMismatch);
    }
}

// A ratio of 0 has no phase, and reads 0 whatever signs its zeros carry. Over the default sweep the source
// comes with a new phase at each of 1000 points, and gives zeros of every sign; so do the corrections.
TEST_P(AnalyserTest, APerfectLoadReadsAPhaseOfZeroAtEveryPointOfTheDefaultSweep) {
    rig_.WriteCalFile("vck", "100000 100000 1 8\n100000 1000000 0 -1000000 0 0 0 1000000 0\n");
    rig_.Reopen();
    rig_.Instrument().ReplaceAnalyserErrors(
        sim::ErrorTerms{.reflection_tracking = 1, .transmission_tracking = 1});
    const auto expect_phases_of_zero = [&](std::uint32_t mode) {
        SCOPED_TRACE(mode);
        rig_.Instrument().Connect({});
        std::vector<double> hz(1000), db(1000), degrees(1000, NAN);
        ASSERT_EQ(VNA_GetFullSweep(rig_.Handle(), hz.data(), db.data(), degrees.data()), RC_Ok);
        for (std::size_t point = 0; point < degrees.size(); ++point) {
            EXPECT_EQ(degrees[point], 0) << point;
            // -0.0 == 0 is true, so the check above would let a negative zero through; the sign
            // bit tells them apart.
            EXPECT_FALSE(std::signbit(degrees[point])) << point;
        }
    };
    for (const std::uint32_t mode : {VNA_MeasurementMode_Through, VNA_MeasurementMode_Reflection}) {
        ASSERT_EQ(VNA_ProfileDeInit(rig_.Handle(), &profile_), RC_Ok);
        profile_.MeasurementMode = mode;
        ASSERT_EQ(Apply(), RC_Ok);
        ASSERT_EQ(info_.Points, 1000);
        expect_phases_of_zero(mode);
    }
    // With terms from ideal standards, and from a through, applied.
    for (const auto& [standard, device] :
         {std::pair{VNA_Standard_Open, sim::DeviceUnderTest{.reflection = 1}},
          {VNA_Standard_Short, {.reflection = -1}},
          {VNA_Standard_Load, {}}}) {
        rig_.Instrument().Connect(device);
        ASSERT_EQ(VNA_Calibration(rig_.Handle(), standard), RC_Ok) << standard;
    }
    expect_phases_of_zero(VNA_MeasurementMode_Reflection);
    // The reflection terms were measured on the sweep that the loop left configured. The through
    // needs its own mode, so the profile is applied again before the standard is measured.
    profile_.MeasurementMode = VNA_MeasurementMode_Through;
    ASSERT_EQ(Apply(), RC_Ok);
    rig_.Instrument().Connect({.transmission = 1});
    ASSERT_EQ(VNA_Calibration(rig_.Handle(), VNA_Standard_Through), RC_Ok);
    expect_phases_of_zero(VNA_MeasurementMode_Through);
}

TEST_P(AnalyserTest, AFailedCalibrationSweepLeavesTheCorrectionOff) {
    Configure(VNA_MeasurementMode_Through);
    Calibrate({VNA_Standard_Through});
    // The fourth packet is lost in the middle of the sweep. After that the readings are raw,
    // although the through measured before is still held.
    rig_.Faults().AtPacket(3, sim::Fault::kFail);
    EXPECT_EQ(VNA_Calibration(rig_.Handle(), 4), RC_Failed);
    EXPECT_LT(ErrorAgainst(RawTransmission), 0.001);
    // VNA_Calibration_Done switches the correction back on with the terms measured before, without
    // a new measurement.
    ASSERT_EQ(VNA_Calibration_Done(rig_.Handle()), RC_Ok);
    EXPECT_LT(ErrorAgainst(TrueTransmission), 0.001);

    rig_.Faults().RefuseInstruction(sim::kStartVna);
    EXPECT_EQ(VNA_Calibration(rig_.Handle(), VNA_Standard_Through), RC_BusTransferFailed);
}

TEST_P(AnalyserTest, APacketThatDoesNotFitTheSweepStoresNothing) {
    Configure(VNA_MeasurementMode_Through);
    rig_.Instrument().Connect(kDevice);
    // Points count from 0, so kPoints is the first index outside the sweep.
    EditField<std::uint32_t>(rig_, 0, kHopIndexField, kPoints);
    EXPECT_EQ(ReadPoint(), RC_PacketMismatch);
    // Each channel has half the count, which must be the point's samples: no more, and no fewer.
    const auto samples = static_cast<std::uint32_t>(info_.SamplesPerPoint);
    for (const std::uint32_t count : {2 * samples + 2, 0U, 1U, 2U, 2 * samples - 2}) {
        EditField<std::uint32_t>(rig_, 0, kHopSamplesField, count);
        EXPECT_EQ(ReadPoint(), RC_PacketMismatch) << count;
    }
    // The raw samples too: a packet with fewer would leave the ends of the arrays unwritten.
    std::vector<double> i1(samples), q1(samples), i2(samples), q2(samples);
    for (const std::uint32_t count : {0U, 1U, 2 * samples - 2}) {
        EditField<std::uint32_t>(rig_, 0, kHopSamplesField, count);
        EXPECT_EQ(VNA_GetIQStream(rig_.Handle(), i1.data(), q1.data(), i2.data(), q2.data(), 0, &index_),
                  RC_PacketMismatch)
            << count;
    }
    EXPECT_THAT(i1, testing::Each(0));
    rig_.Faults().EditPacket(0, [](sim::Bytes& packet) {
        // Eight bytes are cut from the samples and the packet's length is set to match, so the
        // length agrees with what arrives. What gives the packet away is the payload length of 0
        // and the samples that are short.
        packet.erase(packet.begin() + sim::kHeaderBytes, packet.begin() + sim::kHeaderBytes + 8);
        SetField(packet, kPacketBytesField, static_cast<std::uint32_t>(packet.size()));
        SetField(packet, kPayloadBytesField, 0U);
    });
    EXPECT_EQ(ReadPoint(), RC_PacketMismatch);
    // Without the tone in channel 1 there is no ratio to be had.
    rig_.Faults().EditPacket(0, [samples](sim::Bytes& packet) {
        std::fill_n(packet.begin() + sim::kHeaderBytes, samples * 4, 0);
    });
    EXPECT_EQ(ReadPoint(), RC_PacketMismatch);
    // None of the refused reads has touched its outputs. The next, unedited packet is then read as
    // usual, so a refusal does not end the sweep.
    EXPECT_THAT(point_, testing::Each(0));
    EXPECT_EQ(index_, -1);

    EXPECT_EQ(ReadPoint(), RC_Ok);
    EXPECT_TRUE(std::isfinite(point_[1]) && std::isfinite(point_[2]));
}

TEST_P(AnalyserTest, ASweepOrAStandardThatMissesAPointIsRefused) {
    Configure(VNA_MeasurementMode_Through);
    Calibrate({VNA_Standard_Through});
    const auto name_only_point_0 = [&] {
        for (std::size_t packet = 0; packet < kPoints + 20; ++packet) {
            EditField<std::uint32_t>(rig_, packet, kHopIndexField, 0U);
        }
    };
    std::vector<double> hz(kPoints), db(kPoints), degrees(kPoints);
    name_only_point_0();
    EXPECT_EQ(VNA_GetFullSweep(rig_.Handle(), hz.data(), db.data(), degrees.data()), RC_PacketMismatch);
    EXPECT_THAT(std::vector(hz.begin() + 1, hz.end()), testing::Each(0));

    // What was measured of the through before stays, and serves once the correction is back.
    rig_.Faults().Clear();
    name_only_point_0();
    rig_.Instrument().Connect(kDevice);
    EXPECT_EQ(VNA_Calibration(rig_.Handle(), VNA_Standard_Through), RC_PacketMismatch);
    rig_.Faults().Clear();
    EXPECT_LT(ErrorAgainst(RawTransmission), 0.001);
    ASSERT_EQ(VNA_Calibration_Done(rig_.Handle()), RC_Ok);
    EXPECT_LT(ErrorAgainst(TrueTransmission), 0.001);
}

// The instrument is told its grid in whole hertz: with fractions of a hertz it measures a little below the
// sweep's points, and its grid can end in points that the sweep lacks. A whole sweep reads all of the grid,
// and fills every point of its own, of any size. The count of the sweep's points is the true one, even where
// adding the 1 rounds it up: so its last point lies below its stop, and the instrument's grid has it.
TEST_P(AnalyserTest, AWholeSweepReadsTheInstrumentsWholeHertzGrid) {
    struct Grid {
        double start_hz;
        double stop_hz;
        double step_hz;
        std::int32_t points;
        std::int64_t instrument_points;
    };
    // First grid: 1e6 / 1000.5 is 999.5, so 1000 points, while the instrument divides by 1000 and
    // has 1001. Second: the fraction of 0.95 Hz adds up over 10,000 points, and the instrument
    // ends with 9 more. Third: 128 * 434,773 is 55,650,944, a hair more than the span, so both
    // stay at 128.
    for (const Grid& grid :
         {Grid{1e6, 2e6, 1000.5, 1000, 1001}, Grid{1e6, 1e6 + 9999.5 * 1000.95, 1000.95, 10000, 10009},
          Grid{10'989'131, 66'640'074.99999999, 434'773, 128, 128}}) {
        SCOPED_TRACE(grid.step_hz);
        profile_.StartFreq = grid.start_hz;
        profile_.StopFreq = grid.stop_hz;
        profile_.StepFreq = grid.step_hz;
        profile_.IFBandwidth = 1e7;
        ASSERT_EQ(Apply(), RC_Ok);
        ASSERT_EQ(info_.Points, grid.points);
        const auto whole = [](double hz) { return static_cast<std::int64_t>(hz); };
        ASSERT_EQ((whole(grid.stop_hz) - whole(grid.start_hz)) / whole(grid.step_hz) + 1,
                  grid.instrument_points);
        rig_.Instrument().Connect(kDevice);
        const auto points = static_cast<std::size_t>(grid.points);
        std::vector<double> hz(points), db(points), degrees(points);
        // The second sweep is the test of the first: grid points left unread would come at its
        // start. The frequencies are set to NaN in between, so they must be written anew.
        for (int sweep = 0; sweep < 2; ++sweep) {
            std::ranges::fill(hz, NAN);
            ASSERT_EQ(VNA_GetFullSweep(rig_.Handle(), hz.data(), db.data(), degrees.data()), RC_Ok);
            double worst = 0;
            for (std::size_t point = 0; point < points; ++point) {
                ASSERT_EQ(hz[point], static_cast<double>(point) * grid.step_hz + grid.start_hz) << point;
                const Complex read =
                    std::polar(std::pow(10, db[point] / 20), degrees[point] * std::numbers::pi / 180);
                // The reading is compared at the frequency that the instrument measured, not at
                // the one reported. At point 9999 of the second grid the two are 9999 * 0.95,
                // about 9.5 kHz, apart.
                const auto measured_hz = static_cast<double>(
                    whole(grid.start_hz) + static_cast<std::int64_t>(point) * whole(grid.step_hz));
                worst = std::max(worst, std::abs(read - RawTransmission(measured_hz)));
            }
            EXPECT_LT(worst, 0.001);
        }
    }

    // A point beyond both grids is a lie.
    EditField<std::uint32_t>(rig_, 0, kHopIndexField, 128U);
    std::vector<double> hz(128), db(128), degrees(128);
    EXPECT_EQ(VNA_GetFullSweep(rig_.Handle(), hz.data(), db.data(), degrees.data()), RC_PacketMismatch);
}

// The grid is the clamped profile's: a step of 0 is 1 kHz, a start below 1 kHz is 1 kHz, and a stop above 6
// GHz is 6 GHz. The profile as given would have no grid, or one of other points.
TEST_P(AnalyserTest, TheClampedProfileGivesTheGridThatIsSentAndRead) {
    // The points follow from the clamped values: 1 MHz / 1 kHz + 1 = 1001 for the first, and 10
    // MHz / 1 MHz + 1 = 11 for the last. In the second, 9.999 steps fit between 1 kHz and 10 MHz,
    // so 9 whole ones and 10 points.
    const struct {
        const char* what;
        double start_hz, stop_hz, step_hz;
        std::int64_t clamped_start_hz, clamped_stop_hz, clamped_step_hz;
        std::int32_t points;
    } cases[] = {
        {"a step of 0", 1e6, 2e6, 0, 1'000'000, 2'000'000, 1'000, 1001},
        {"a start below the lowest", -1e6, 10e6, 1e6, 1'000, 10'000'000, 1'000'000, 10},
        {"a stop above the highest", 5.99e9, 7e9, 1e6, 5'990'000'000, 6'000'000'000, 1'000'000, 11},
    };
    rig_.Instrument().Connect(kDevice);
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        ASSERT_EQ(VNA_ProfileDeInit(rig_.Handle(), &profile_), RC_Ok);
        profile_.StartFreq = each.start_hz;
        profile_.StopFreq = each.stop_hz;
        profile_.StepFreq = each.step_hz;
        profile_.IFBandwidth = 10e6;
        ASSERT_EQ(Apply(), RC_Ok);
        const auto start_hz = static_cast<double>(each.clamped_start_hz);
        const auto step_hz = static_cast<double>(each.clamped_step_hz);
        // The clamped grid has to be the same in three places: the info, the profile written back
        // and the record at 0x38, 0x40 and 0x48. A mismatch would label the readings with
        // frequencies that were not measured.
        EXPECT_THAT(info_, testing::FieldsAre(start_hz, static_cast<double>(each.clamped_stop_hz), step_hz,
                                              each.points, 75));
        EXPECT_THAT(std::tuple(profile_.StartFreq, profile_.StopFreq, profile_.StepFreq),
                    testing::FieldsAre(start_hz, static_cast<double>(each.clamped_stop_hz), step_hz));
        const sim::Bytes record = rig_.Log().LastSent(sim::kStartVna);
        EXPECT_THAT(std::tuple(sim::Get<std::int64_t>(record, 0x38), sim::Get<std::int64_t>(record, 0x40),
                               sim::Get<std::int64_t>(record, 0x48)),
                    testing::FieldsAre(each.clamped_start_hz, each.clamped_stop_hz, each.clamped_step_hz));

        const auto points = static_cast<std::size_t>(each.points);
        std::vector<double> hz(points, NAN), db(points, NAN), degrees(points, NAN);
        ASSERT_EQ(VNA_GetFullSweep(rig_.Handle(), hz.data(), db.data(), degrees.data()), RC_Ok);
        double worst = 0;
        for (std::size_t point = 0; point < points; ++point) {
            const double point_hz = static_cast<double>(point) * step_hz + start_hz;
            ASSERT_EQ(hz[point], point_hz) << point;
            const Complex read =
                std::polar(std::pow(10, db[point] / 20), degrees[point] * std::numbers::pi / 180);
            const double error = std::abs(read - RawTransmission(point_hz));
            if (!(error <= worst)) worst = std::isnan(error) ? INFINITY : error;
        }
        EXPECT_LT(worst, 0.001);
    }
}

// A step of 100,000,000.9 Hz gives 19 points, and the instrument's grid of 100 MHz 20. Either reader of one
// point passes the twentieth over, and gives the next point of the sweep: the sweep's points come in turn,
// and never one beyond. Two in a row beyond the sweep, more than the grid ends in, are a lie, and so is a
// point beyond both grids.
TEST_P(AnalyserTest, AReaderOfOnePointPassesOverThePointsThatOnlyTheInstrumentsGridHas) {
    profile_.StartFreq = 100e6;
    profile_.StopFreq = 2e9;
    profile_.StepFreq = 100'000'000.9;
    profile_.IFBandwidth = 1e7;
    ASSERT_EQ(Apply(), RC_Ok);
    ASSERT_EQ(info_.Points, 19);
    rig_.Instrument().Connect(kDevice);
    // Neighbouring points are 97° apart, so a reading of the wrong one stands out.
    const auto expect_ratio_of_point = [&](Complex ratio) {
        EXPECT_LT(std::abs(ratio - RawTransmission((index_ + 1) * 100e6)), 0.001) << index_;
    };
    const std::size_t samples = info_.SamplesPerPoint;
    std::vector<double> i1(samples), q1(samples), i2(samples), q2(samples);
    const auto read_samples = [&] {
        const std::int32_t result =
            VNA_GetIQStream(rig_.Handle(), i1.data(), q1.data(), i2.data(), q2.data(), 0, &index_);
        if (result == RC_Ok)
            expect_ratio_of_point(Complex(i2.back(), q2.back()) / Complex(i1.back(), q1.back()));
        return result;
    };
    const auto read_ratio = [&] {
        const std::int32_t result = ReadPoint();
        if (result == RC_Ok) {
            EXPECT_EQ(point_[0], index_ * profile_.StepFreq + profile_.StartFreq);
            expect_ratio_of_point(
                std::polar(std::pow(10, point_[1] / 20), point_[2] * std::numbers::pi / 180));
        }
        return result;
    };
    for (const auto& [name, read] :
         {std::pair<const char*, std::function<std::int32_t()>>{"samples", read_samples},
          {"ratio", read_ratio}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(read(), RC_Ok);
        // 40 reads go past the end of the sweep at least twice, and so meet the twentieth point of
        // the instrument each time. After index 18 comes 0.
        for (int count = 0; count < 2 * 20; ++count) {
            const std::int32_t before = index_;
            ASSERT_EQ(read(), RC_Ok) << count;
            EXPECT_EQ(index_, (before + 1) % 19) << count;
        }
        // Indexes 0 to 19 exist on the instrument. 20 is beyond both grids and refused at once; a
        // single 19 is passed over, but after it the instrument starts again at 0, so a second 19
        // cannot be true.
        for (const std::vector<std::uint32_t>& lie : {std::vector{20U}, {19U, 19U}}) {
            for (std::size_t packet = 0; packet < lie.size(); ++packet) {
                EditField<std::uint32_t>(rig_, packet, kHopIndexField, lie[packet]);
            }
            EXPECT_EQ(read(), RC_PacketMismatch) << lie.size();
        }
    }
}

TEST_P(AnalyserTest, RawSamplesComeByChannelWhateverThePacketsType) {
    Configure(VNA_MeasurementMode_Through);
    rig_.Instrument().Connect(kDevice);
    EditField<U8>(rig_, 0, kTypeField, 9);
    const std::size_t samples = info_.SamplesPerPoint;
    std::vector<double> i1(samples), q1(samples), i2(samples), q2(samples);
    ASSERT_EQ(VNA_GetIQStream(rig_.Handle(), i1.data(), q1.data(), i2.data(), q2.data(), 0, &index_), RC_Ok);
    // The first packet after the start is point 5 here, so the index comes from the packet and not
    // from a count of reads. Point 5 lies at 6 * 100 MHz, the 600 MHz below.
    EXPECT_EQ(index_, 5);
    for (const std::size_t at : {std::size_t{0}, samples - 1}) {
        EXPECT_LT(std::abs(Complex(i2[at], q2[at]) / Complex(i1[at], q1[at]) - RawTransmission(600e6)),
                  0.001);
    }
}

// USB alone, because over Ethernet a configuration fails, as the test below shows, and no sweep
// would start.
VEXO_TEST_ON_USB(AnalyserTest);

TEST(Analyser, DoesNotStartOverEthernet) {
    TransmitRig rig(Link::kEthernet, kAnalyserModel);
    VNA_Profile profile;
    VNA_Info info{};
    VNA_ProfileDeInit(rig.Handle(), &profile);
    // The info is filled in although the call fails, so the return code, not the point count,
    // tells whether a sweep runs.
    EXPECT_EQ(VNA_Configuration(rig.Handle(), &profile, &profile, &info), RC_BusTransferFailed);
    EXPECT_EQ(info.Points, 1000);
    EXPECT_THAT(rig.Told(), testing::IsEmpty());
    // Here too an infinity is the limit on its side, and comes back as that.
    profile.StopFreq = INFINITY;
    EXPECT_EQ(VNA_Configuration(rig.Handle(), &profile, &profile, &info), RC_BusTransferFailed);
    EXPECT_EQ(profile.StopFreq, 6e9);
    EXPECT_EQ(info.Points, 6000);
}

}  // namespace
}  // namespace vexo::test
