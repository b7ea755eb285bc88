// One tone must read the same in every mode, on every kind of receiver.

#include <complex>
#include <numbers>

#include "dsp/samples.hpp"
#include "tests/harness/stream_hosts.hpp"

namespace vexo::test {
namespace {

// Plays a tone of known level 1.3 MHz above the centre and reads it back through the sweep, the
// I/Q samples, the detector points and the spectrum lines. Tuned builds a host for a Setting, and
// the ExpectTone functions take it by value, finish its profile, configure it and compare.
// ExpectToneInEveryMode joins them for the tests of cable compensation and of receiver models. The
// last two tests use tones at the centre instead, for the temperature correction and the power
// trigger.
constexpr double kLevelDbm = -23.4;
constexpr double kOffsetHz = 1.3e6;

// The temperature is set only by the test that goes through all the settings. The IF gain row
// reaches the three streaming modes through Tuned, but not the sweep.
struct Setting {
    std::uint16_t model;
    double center_hz;
    std::int16_t temperature;
    std::uint8_t if_gain_row;
};

// The direct path, a plain band and two mirrored ones.
constexpr Setting kSettings[] = {{kDefaultModel, 1e9, 2500, 0},
                                 {kDefaultModel, 40e6, 5500, 1},
                                 {kZeroIfModel, 2e9, -500, 1},
                                 {kDecimatingModel, 3.5e9, 4200, 0}};

struct Measured {
    double level_dbm;
    double offset_hz;
};

// Finds the level from the mean power and the frequency from the mean phase step between
// neighbouring samples.
Measured Measure(const IQStream& stream) {
    return VisitSamples(stream, [&](const auto* values) -> Measured {
        const auto sample = [&](std::size_t i) {
            return std::complex<double>(values[2 * i], values[2 * i + 1]);
        };
        // Each step needs the sample after it, so the last one is left out. A packet has to hold
        // at least two samples, or the power would be divided by zero.
        const std::size_t steps = stream.StreamInfo.SamplesPerPacket - 1;
        double power = 0;
        std::complex<double> turn;
        for (std::size_t i = 0; i < steps; ++i) {
            power += std::norm(sample(i)) / static_cast<double>(steps);
            // The angle of each product is the phase advance over one sample. Adding the products
            // before taking the angle averages out noise and needs no unwrapping. At 100 MS/s, 1.3
            // MHz is 0.013 of a turn per sample; offsets up to half the sample rate come out with
            // the right sign.
            turn += sample(i + 1) * std::conj(sample(i));
        }
        // For example, a scaled amplitude of 0.0151 gives 20 * 0.0151^2, about 0.00456, which is
        // -23.4 dBm.
        return {10 * std::log10(20 * power * stream.SampleScale * stream.SampleScale),
                std::arg(turn) / (2 * std::numbers::pi) * stream.StreamInfo.SampleRate};
    });
}

template <typename M>
M Tuned(Rig& rig, const Setting& setting) {
    M mode(rig);
    mode.profile.CenterFreq = setting.center_hz;
    // Leaves 3.4 dB between the tone and the reference level.
    mode.profile.RefLevel = -20;
    mode.profile.IFGainRow = setting.if_gain_row;
    return mode;
}

void ExpectToneInSamples(Iqs iqs) {
    for (const std::uint32_t format : {IQDataFormat_Int16, IQDataFormat_Int32, IQDataFormat_Int8}) {
        SCOPED_TRACE(format);
        iqs.profile.DataFormat = format;
        ASSERT_EQ(iqs.Configure(), RC_Ok);
        IQStream stream{};
        ASSERT_EQ(IQS_GetIQStream_PM1(iqs.device, &stream), RC_Ok);
        EXPECT_EQ(stream.StreamInfo.SampleRate, iqs.info.SampleRate);
        const Measured tone = Measure(stream);
        EXPECT_NEAR(tone.level_dbm, kLevelDbm, 0.1);
        EXPECT_NEAR(tone.offset_hz, kOffsetHz, 5e3);
        EXPECT_NEAR(stream.PeakPower, kLevelDbm, 0.5);  // one sample has all the rounding error of an int8
    }
}

void ExpectToneInPoints(Det det) {
    det.profile.Detector = 6;
    det.profile.DetectionRatio = 8;
    det.profile.SampleCount = 200;
    ASSERT_EQ(det.Configure(), RC_Ok);
    ASSERT_EQ(det.Read(), RC_Ok);
    for (const float point : det.points) {
        // Every point must show the tone, not just their mean; the assertion stops at the first
        // that does not.
        ASSERT_NEAR(10 * std::log10(20 * std::pow(point * det.scale, 2)), kLevelDbm, 0.1);
    }
    EXPECT_NEAR(det.aux.PeakLevel, kLevelDbm, 0.1);
}

void ExpectToneInLines(Rta rta) {
    // A flat-top window keeps the level nearly right for a tone that falls between two points.
    rta.profile.Window = WindowType_FlatTop;
    ASSERT_EQ(rta.Configure(), RC_Ok);
    ASSERT_EQ(rta.Read(), RC_Ok);
    // The spectrum can hold more than one line, so only the first is searched, and further down
    // the peak's index is reduced to its place within a line.
    const auto line = std::span(rta.spectrum).first(rta.info.PointsPerLine);
    const double point_hz = (rta.info.StopFreq - rta.info.StartFreq) / rta.info.PointsPerLine;
    const auto tone_point = std::lround((rta.profile.CenterFreq + kOffsetHz - rta.info.StartFreq) / point_hz);
    EXPECT_NEAR(line[tone_point] * rta.plot.LevelStep + rta.plot.LevelOffset, kLevelDbm, 0.75);
    EXPECT_NEAR(rta.aux.PeakLevel, kLevelDbm, 0.75);
    EXPECT_NEAR(rta.aux.PeakIndex % rta.info.PointsPerLine, static_cast<double>(tone_point), 2);
}

void ExpectToneInSweep(Rig& rig, const Setting& setting) {
    SWP_Profile profile{};
    ASSERT_EQ(SWP_ProfileDeInit(rig.Handle(), &profile), RC_Ok);
    // The span of 10 MHz around the centre holds the tone, which is 1.3 MHz above it.
    profile.StartFreq = setting.center_hz - 5e6;
    profile.StopFreq = setting.center_hz + 5e6;
    profile.Window = WindowType_FlatTop;
    double frequency_hz = 0;
    float level_dbm = 0;
    ASSERT_EQ(MEAS_PeakSearch(rig.Handle(), &profile, &profile, &frequency_hz, &level_dbm), RC_Ok);
    EXPECT_NEAR(level_dbm, kLevelDbm, 0.1);
    EXPECT_NEAR(frequency_hz, setting.center_hz + kOffsetHz, 20e3);
}

void ExpectToneInEveryMode(Rig& rig, const Setting& setting) {
    ExpectToneInSweep(rig, setting);
    ExpectToneInSamples(Tuned<Iqs>(rig, setting));
    ExpectToneInPoints(Tuned<Det>(rig, setting));
    ExpectToneInLines(Tuned<Rta>(rig, setting));
}

using StreamLevels = LinkTest;

TEST_P(StreamLevels, TheHostsCompensationMakesUpForItsCableUntilSwitchedOff) {
    const Setting& setting = kSettings[0];
    OpenRig rig(GetParam(), setting.model);
    const double frequencies_hz[] = {0, 0.5e9, 2.5e9};
    const float losses_db[] = {0, 2, 6};

    // The tone lies at 1.0013 GHz, about a quarter of the way from 0.5 GHz to 2.5 GHz, where a
    // straight line from 2 dB to 6 dB gives 3 dB. Played 3 dB lower, it must read as kLevelDbm.
    rig.PlayTone(setting.center_hz + kOffsetHz, kLevelDbm - 3);
    ASSERT_EQ(Devcie_SetFreqResponseCompensation(rig.Handle(), 1, frequencies_hz, losses_db, 3), RC_Ok);
    ExpectToneInEveryMode(rig, setting);

    rig.PlayTone(setting.center_hz + kOffsetHz, kLevelDbm);
    // An empty table switches the compensation off, so the tone is played at its full level again.
    ASSERT_EQ(Devcie_SetFreqResponseCompensation(rig.Handle(), 1, nullptr, nullptr, 0), RC_Ok);
    ExpectToneInEveryMode(rig, setting);
}

TEST_P(StreamLevels, OneToneReadsTheSameInEveryMode) {
    for (const Setting& setting : kSettings) {
        SCOPED_TRACE(testing::Message() << "model " << setting.model << " at " << setting.center_hz);
        OpenRig rig(GetParam(), setting.model);
        rig.Instrument().SetTemperature(setting.temperature);
        rig.PlayTone(setting.center_hz + kOffsetHz, kLevelDbm);
        ExpectToneInEveryMode(rig, setting);
    }
}

TEST_P(StreamLevels, CorrectionFollowsTheTemperatureMidStream) {
    ForEachMode(GetParam(), [](Rig& rig, auto& mode) {
        // At the centre, where the IF filters do not move with the temperature.
        rig.PlayTone(mode.profile.CenterFreq, -10);
        rig.Instrument().SetTemperature(1000);
        // The hook has to be in place before the stream starts. Packet 0 is measured at 1000 and
        // packet 1 at 7000, and both must give the same level although nothing is configured in
        // between.
        rig.Instrument().BeforePacket(1, [](sim::Receiver& receiver) { receiver.SetTemperature(7000); });
        ASSERT_EQ(mode.Configure(), RC_Ok);
        for (const int temperature : {1000, 7000}) {
            ASSERT_EQ(mode.Read(), RC_Ok);
            EXPECT_EQ(mode.aux.Temperature, temperature);
            EXPECT_NEAR(mode.aux.PeakLevel, -10, 0.75);
        }
    });
}

TEST_P(StreamLevels, PowerTriggerFiresAtItsLevel) {
    ForEachMode(GetParam(), [](Rig& rig, auto& mode) {
        rig.PlayTone(mode.profile.CenterFreq, -15);
        mode.profile.TriggerSource = TriggerSource_PowerLevel;
        // The two thresholds lie 0.1 dB either side of the tone: at -15.1 it triggers, at -14.9 it
        // does not and the read runs into its timeout.
        mode.profile.TriggerLevel = -15.1;
        ASSERT_EQ(mode.Configure(), RC_Ok);
        EXPECT_NEAR(mode.applied.TriggerLevel, -15.1, 0.001);
        EXPECT_EQ(mode.Read(), RC_Ok);

        mode.profile.TriggerLevel = -14.9;
        // Keeps the wait short, since this read is meant to time out.
        mode.profile.BusTimeout = 20;
        ASSERT_EQ(mode.Configure(), RC_Ok);
        EXPECT_EQ(mode.Read(), RC_PacketTimeout);
    });
}

// TEST_P cases run only once their suite is instantiated, here for both links.
VEXO_TEST_ON_BOTH_LINKS(StreamLevels);

}  // namespace
}  // namespace vexo::test
