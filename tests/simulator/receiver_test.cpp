/*
 * Starts the simulated receiver from a hand-made record and tables, and measures the packets that
 * come out against the scene put in. The fixture loads the strategy and flatness tables and fills
 * the fields common to the tests; each test then adds the fields of its output kind, and the
 * window where a spectrum is computed. Start checks the record and tables together and returns the
 * source of the packets. Levels are turned back into dBm with the receiver's own gain model, so a
 * tone must read as it was set.
 */
#include "simulator/receiver/receiver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace vexo::sim {
namespace {

using std::int16_t, std::int64_t, std::uint16_t, std::uint32_t, std::uint64_t, std::uint8_t;
using std::numbers::pi;

constexpr double kRateHz = 100e6;
constexpr int kTemperature = 3500;  // a group-B calibration temperature, at which no filter has moved
constexpr uint32_t kWindowLength = 64;

// Just enough of a host to start the receiver. The library's own tests are the thorough ones.
class ReceiverTest : public testing::Test {
protected:
    // The tables are loaded here once, and the record is only filled in; nothing is checked
    // against it until a test calls Start.
    ReceiverTest() {
        receiver_.SetTemperature(kTemperature);
        SendStrategies();
        for (const uint8_t filter : {uint8_t{0}, uint8_t{1}}) {
            SendFlatness(241 + filter, Hardware::GroupAGain, filter);
            SendFlatness(244 + filter, Hardware::GroupBGain, filter);
        }
        // Selects gain state 1, the one for which SendStrategies fills in the gains.
        Set<uint16_t>(18, 1);
        Set<std::int8_t>(20, -3);  // over-range above 3 dBm
        Set(64, TriggerCode::kFreeRun);
        Set<uint32_t>(116, 1);
        Set<int64_t>(120, 200'000'000);
        Set<uint32_t>(128, 4096);
    }

    template <typename T>
    void Set(std::size_t offset, T value) {
        // The type of the value sets how many bytes are written, so callers name T wherever a bare
        // literal would be an int of the wrong width.
        Put(record_, offset, value);
    }

    // Hands the receiver's own bands back to it, so the tables agree with its model by
    // construction. A band's entry in the first table is 32 bytes long: band 2 has its bound at 24
    // + 64 = 88 and its flags at 100.
    void SendStrategies() {
        const std::vector<Band>& bands = receiver_.Response().Bands();
        Bytes frequencies(1072);
        Bytes gains(1884);
        frequencies[0] = static_cast<uint8_t>(bands.size());
        gains[0] = 2;
        for (std::size_t band = 0; band < bands.size(); ++band) {
            const GainState gain = Hardware::Gain(1, band);
            Put(frequencies, 24 + 32 * band, static_cast<int64_t>(bands[band].bound_hz));
            Put(frequencies, 36 + 32 * band, bands[band].flags.word);
            Put(gains, 36 + band, static_cast<uint8_t>(gain.steps));
            Put(gains, 564 + 4 * band, static_cast<float>(gain.step_db));
            Put(gains, 1284 + 4 * band, static_cast<float>(gain.top_db));
        }
        EXPECT_TRUE(receiver_.LoadTable(14, frequencies) && receiver_.LoadTable(13, gains));
    }

    // Builds a correction that is the inverse of the filter's gain, so that the two cancel.
    // Entries are fixed-point with 19 fractional bits: a gain of 0 dB gives 524288.
    void SendFlatness(uint8_t code, double (*gain)(std::size_t, double, int), std::size_t filter) {
        Bytes table;
        for (int i = 0; i < 2048; ++i) {
            // The exclusive-or swaps the halves of the table: entry 0 holds point 1024, and entry
            // 1024 holds point 0.
            const double factor = std::pow(10, -gain(filter, i ^ 1024, kTemperature) / 20);
            Append(table, static_cast<uint32_t>(factor * (1 << 19)));
            // Drops the top byte to leave three per entry, 6144 in all. It is zero as long as the
            // factor stays below 32.
            table.pop_back();
        }
        EXPECT_TRUE(receiver_.LoadTable(code, table));
    }

    // A flat-top window short enough for one block of 16-bit differences.
    void SendWindow() {
        // The window is symmetrical, so 32 of its 64 points are enough.
        std::vector<int> half;
        Bytes table{16};
        for (uint32_t i = 0; i < kWindowLength / 2; ++i) {
            const double x = 2 * pi * i / (kWindowLength - 1);
            half.push_back(static_cast<int>(
                8388607 * (0.21557895 - 0.41663158 * std::cos(x) + 0.277263158 * std::cos(2 * x) -
                           0.083578947 * std::cos(3 * x) + 0.006947368 * std::cos(4 * x))));
            if (i < 4) {
                // The first four points go in whole, as three bytes each. Negative ones survive
                // the cut: the edge point, -3532, becomes 0xFFF234.
                Append(table, half[i]);
                table.pop_back();
            } else {
                // A fourth difference, from which the point can be rebuilt once the four before it
                // are known. For this length the differences stay under 12,000 in size, well
                // inside 16 bits; a much shorter window would bend too sharply.
                Append(table, static_cast<int16_t>(half[i] - 4 * half[i - 1] + 6 * half[i - 2] -
                                                   4 * half[i - 3] + half[i - 4]));
            }
        }
        table.resize(13 + 41 * 2);  // the block's room for 41 differences, the rest of them zero
        EXPECT_TRUE(receiver_.LoadTable(235, table));
    }

    // Asks for an acquisition of the given number of samples at 2 GHz, cut into packets of at most
    // payload_bytes.
    void AskForStream(OutputKind output, uint64_t samples, uint32_t payload_bytes) {
        Set(15, output);
        Set<uint8_t>(25, 2);
        Set<int64_t>(32, 2'000'000'000);
        Set(88, samples);
        Set(132, payload_bytes);
    }

    void AskForOneFrame() {
        Set(141, FrameDetector::kMaximum);
        Set<uint16_t>(142, 1);
        Set<uint16_t>(144, 1);
    }

    // 1.1 to 1.3 GHz, across a band's edge, in bins of 390,625 Hz that each make a point.
    void AskForSweep(OutputKind output, uint8_t divider) {
        // Each step of the divider halves the hop and, further down, the points per packet, so the
        // width of a bin stays the same.
        const int64_t step_hz = 50'000'000 >> divider;
        // Moves both ends so that the trace still covers 1.1 to 1.3 GHz. Divider 0 gives -25 MHz,
        // hence 1.125 to 1.275 GHz; divider 1 gives 0; divider 2 gives 12.5 MHz, hence 1.0875 to
        // 1.3125 GHz.
        const int64_t margin_hz = step_hz * ((1 << divider) - 2) / 2;
        AskForOneFrame();
        Set(15, output);
        Set<uint8_t>(25, divider == 0 ? 1 : 8);
        Set(40, 1'100'000'000 - margin_hz);
        Set(48, 1'300'000'000 + margin_hz);
        Set(56, step_hz);
        Set<uint64_t>(88, kWindowLength);
        Set<uint32_t>(132, 4 * kWindowLength);
        Set<uint32_t>(136, 1);
        Set<uint32_t>(152, 128);
        Set<uint32_t>(156, 1);
        Set<uint32_t>(160, 128 >> divider);
        Set(164, BinDetector::kSample);
        Set(166, divider);
        Set<uint32_t>(168, 256);
    }

    // Takes the gain of the route that the packet names back out of a level.
    double ToDbm(double level_db, const Packet& packet, double frequency_hz) const {
        // The gain code packs the state above five bits of step: 0x23 is state 1, step 3.
        const Route route{.band = packet.state.band_and_path & 0xFF,
                          .gain_state = packet.state.gain_code >> 5 & 7U,
                          .gain_step = packet.state.gain_code & 31U};
        return level_db - receiver_.Response().RfGain(route, frequency_hz, kTemperature) -
               Hardware::IfGain(0, 0, kTemperature);
    }

    Receiver receiver_{Identity{}};
    Bytes record_ = Bytes(184);
};

TEST_F(ReceiverTest, AnIqToneRunsOnUnbrokenAcrossPackets) {
    constexpr double kOffsetHz = 1.234e6;
    receiver_.SetScene({.tones = {{2e9 + kOffsetHz, -10}}});
    AskForStream(OutputKind::kIq, 1000, 1600);
    // Keeps one sample in four, while sample_counter goes on counting undivided ticks: the packets
    // start at 0, 1600 and 3200.
    Set<uint32_t>(116, 4);
    const auto source = receiver_.Start(record_);

    uint64_t tick = 0;
    // A payload of 1600 bytes holds 400 samples of four bytes, so 1000 samples leave 200 for the
    // last packet.
    for (const std::size_t samples : {400, 400, 200}) {
        const Packet packet = source->Next().value();
        ASSERT_EQ(packet.payload.size(), 4 * samples);
        EXPECT_EQ(packet.sample_counter, tick);
        std::complex<double> sum;
        for (std::size_t i = 0; i < samples; ++i, tick += 4) {
            const std::complex<double> sample(Get<int16_t>(packet.payload, 4 * i),
                                              Get<int16_t>(packet.payload, 4 * i + 2));
            // Turns the tone back to a standstill, using a tick count that carries over from
            // packet to packet. A break in phase at a boundary would show as an angle other than
            // zero.
            sum += sample * std::polar(1.0, -2 * pi * kOffsetHz * static_cast<double>(tick) / kRateHz);
        }
        const double level_db = 20 * std::log10(256 * std::abs(sum) / static_cast<double>(samples)) - 13.3279;
        EXPECT_NEAR(ToDbm(level_db, packet, 2e9), -10, 0.01);
        EXPECT_NEAR(std::arg(sum), 0, 1e-3);
    }
}

TEST_F(ReceiverTest, ABusTriggerGivesOneAcquisitionAndItsRepeats) {
    AskForStream(OutputKind::kDetector, 32, 128);
    Set(64, TriggerCode::kBus);
    // One trigger gives two acquisitions, the second 5000 ticks after the first.
    Set<uint16_t>(68, 2);
    Set<uint32_t>(76, 5000);
    Set<uint16_t>(142, 1);
    const auto source = receiver_.Start(record_);

    // Does not release the acquisition by itself; only the bus trigger does.
    source->RunWithOtherDevices();
    EXPECT_FALSE(source->Next());
    source->StartBusTrigger();
    EXPECT_EQ(source->Next().value().sample_counter, 0U);
    EXPECT_EQ(source->Next().value().sample_counter, 5000U);
    EXPECT_FALSE(source->Next());
}

TEST_F(ReceiverTest, PulsesAreStampedByAClockThatRunsFast) {
    receiver_.SetScene({.pulse_period_s = 0.5, .clock_error_ppm = 2});
    AskForStream(OutputKind::kIq, 32, 128);
    Set(64, TriggerCode::kExternal);
    const auto source = receiver_.Start(record_);

    // Half a second is 50,000,000 ticks of 100 MHz, and 2 ppm adds 100. The error grows with time,
    // so the second pulse is 200 ticks late.
    EXPECT_EQ(source->Next().value().event_list.time_stamp, 50'000'100U);
    EXPECT_EQ(source->Next().value().event_list.time_stamp, 100'000'200U);
}

TEST_F(ReceiverTest, ARealTimeLineShowsTheToneOnceItBreaksTheArmedMask) {
    AskForStream(OutputKind::kRealTime, kWindowLength, 52);
    AskForOneFrame();
    Set(64, TriggerCode::kSpectrumMask);
    Set(152, kWindowLength);
    Set<uint32_t>(156, 52);
    Set(163, BinDetector::kMaximum);
    Set<uint32_t>(164, 1);
    SendWindow();
    const auto source = receiver_.Start(record_);
    // Every point of the mask gets the same code, and the scene without a tone must stay below it.
    receiver_.LoadTable(236, Bytes(52, 170));
    source->ArmMask(true);
    EXPECT_FALSE(source->Next());

    // Twenty bins below the centre, and at 4 dBm, which is over the limit of 3 dBm set by the
    // fixture.
    receiver_.SetScene({.tones = {{2e9 - 20 * kRateHz / kWindowLength, 4}}});
    const Packet packet = source->Next().value();
    // Offsets below the centre wrap round to the end of the 52 points, so bin -20 is at 32. A code
    // is worth 0.75 dB, and rounding alone can cost 0.375 of the 0.4 allowed.
    EXPECT_NEAR(ToDbm(0.75 * packet.payload.at(52 - 20) - 42, packet, 2e9), 4, 0.4);
    EXPECT_NE(packet.state.over_range, 0);
}

TEST_F(ReceiverTest, ASweepFindsAToneAndADividerRemovesTheSpur) {
    constexpr double kToneHz = 1.2403e9;
    constexpr double kBinHz = kRateHz / 256;
    receiver_.SetScene({.tones = {{kToneHz, -20}}, .spur = Spur{-5e6, -30}});
    for (const uint8_t divider : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
        SCOPED_TRACE(int{divider});
        AskForSweep(OutputKind::kSpectrum, divider);
        SendWindow();
        const auto source = receiver_.Start(record_);

        const std::size_t points = 128 >> divider;
        std::vector<double> trace;
        // 200 MHz in bins of 390,625 Hz makes 512 points: four packets of 128, or more and smaller
        // ones with a divider.
        while (trace.size() < 512) {
            const Packet packet = source->Next().value();
            for (std::size_t i = 0; i < points; ++i) {
                // An undivided hop arrives with its halves swapped; a divided one is already in
                // order of frequency.
                const auto value = Get<float>(packet.payload, 4 * (divider == 0 ? i ^ 64 : i));
                const double level_db = 20 * std::log10(double{value} / Get<uint32_t>(packet.trailer, 0x44));
                trace.push_back(ToDbm(level_db, packet, 1.1e9 + kBinHz * static_cast<double>(trace.size())));
            }
        }
        // 140.3 MHz above the start is 359.17 bins, so point 359 is read. The flat top makes up
        // for the remaining sixth of a bin.
        const long nearest = std::lround((kToneHz - 1.1e9) / kBinHz);
        EXPECT_NEAR(trace.at(nearest), -20, 0.02);
        EXPECT_NEAR(trace.at(nearest - 10), trace.at(nearest + 10), 2);
        // The first 256 points end at 1.2 GHz, below the tone, so a peak there is the spur. It has
        // to show with divider 0, or its absence with the others would prove nothing.
        EXPECT_EQ(*std::max_element(trace.begin(), trace.begin() + 256) > -60, divider == 0);
    }
}

TEST_F(ReceiverTest, SubBandsOfRawSamplesStartAfreshInEachBandAndSweep) {
    AskForSweep(OutputKind::kSweepSamples, 1);
    const auto source = receiver_.Start(record_);

    std::string hops;
    for (int i = 0; i < 12; ++i) {
        const Packet packet = source->Next().value();
        hops +=
            std::to_string(Get<uint32_t>(packet.trailer, 0x38)) + (packet.state.run_mark == 1 ? "* " : " ");
    }
    // A star marks the start of a run. The first hop number of each band comes twice, and the
    // band's edge falls between 3 and 4. Ten packets make a sweep, so the last two belong to the
    // next.
    EXPECT_EQ(hops, "0* 0 1 2 3 4* 4 5 6 7 0* 0 ");
}

TEST_F(ReceiverTest, RefusesARecordThatMakesNoSenseOrLacksItsTables) {
    AskForSweep(OutputKind::kSpectrum, 0);
    EXPECT_THROW(receiver_.Start(record_), Violation) << "no window";

    // Output kind, gain state, acquisition kind, decimation, points and detector.
    for (const std::size_t offset : {15, 18, 25, 116, 161, 164}) {
        Bytes spoilt = record_;
        // One byte is enough: at 161, the second byte of the point count, 9 turns 128 into 2432.
        spoilt[offset] = 9;
        // Sent before each attempt, so that a missing window cannot be the cause of the refusal.
        SendWindow();
        EXPECT_THROW(receiver_.Start(spoilt), Violation) << offset;
    }

    SendWindow();
    receiver_.ForgetStrategies();
    EXPECT_THROW(receiver_.Start(record_), Violation) << "no strategies";
}

}  // namespace
}  // namespace vexo::sim
