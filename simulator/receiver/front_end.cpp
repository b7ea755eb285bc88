/*
 * Simulates the path from the input to the converter's samples for one acquisition. A route fixes
 * band and attenuation, Receive turns the scene into carriers and noise along it, and TakeSamples
 * makes samples of those. The record is a copy, but the receiver state is shared by reference, and
 * its tick counter is the clock: Skip moves it on and BeginPacket stamps it. A packet that is to
 * carry the time of its first sample must therefore be begun before the samples are taken.
 */
#include "simulator/receiver/front_end.hpp"

#include <algorithm>
#include <cmath>

#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

// Levels are those of an FFT of 24-bit samples through a flat-top window.
constexpr double kLevelOfOneCode = 256 * 0.21557895;

// The result is an amplitude, hence the 20: 0 dB gives 1 / 55.19, about 0.018 codes, and 20 dB
// more gives ten times that.
double Codes(double level_db) {
    return std::pow(10.0, level_db / 20) / kLevelOfOneCode;
}

std::size_t GroupATable(BandFlags flags, const FlatnessRule& rule, bool old_firmware) {
    constexpr std::size_t kKeys = 6;
    if (old_firmware) return 1 + flags.StandardFilter();  // table 0 is a flat one for the direct path
    if (!rule.filter_keys) return flags.StandardFilter();
    // Each key is five bits wide with table 0 lowest, so in 291 a key of 9 is found at 291 >> 5 =
    // 9, which is table 1. A key that is not there falls back to table 0.
    for (std::size_t table = 0; table < kKeys; ++table) {
        if ((*rule.filter_keys >> (5 * table) & 0x1F) == flags.FilterKey()) return table;
    }
    return 0;
}

}  // namespace

FrontEnd::FrontEnd(ReceiverState& state, const Record& record) : state_(state), record_(record) {
    Require(record.gain_state < Hardware::kGainStates, "no such gain state");
    Require(record.if_row < Hardware::kIfRows && record.if_column < Hardware::kIfColumns, "no such IF gain");
    const std::size_t last_band = state.tables.BandAt(HUGE_VAL);
    Require(last_band < state.hardware.Bands().size(), "the frequency strategy has too many bands");
    // The results are dropped. The lookups are made here so that a missing gain strategy is
    // refused at the start and not in the midst of an acquisition.
    for (std::size_t band = 0; band <= last_band; ++band) state.tables.Gain(record.gain_state, band);
}

double FrontEnd::TopGainDb(std::size_t band) const {
    const Tables& tables = state_.tables;
    const bool compensated = tables.Flags(band).Mixer() != 0;
    return tables.Gain(record_.gain_state, band).top_db +
           (compensated ? tables.Compensation(record_.if_row, record_.if_column) : 0);
}

Route FrontEnd::RouteFor(double frequency_hz) const {
    return RouteIn(state_.tables.BandAt(frequency_hz));
}

Route FrontEnd::RouteIn(std::size_t band) const {
    const GainState gain = state_.tables.Gain(record_.gain_state, band);
    // Steps count down from the top gain and are rounded up, towards less gain: a top of 30, a
    // request of 17 and steps of 5 dB give 13 / 5 = 2.6, hence step 3 and 15 dB. A request above
    // the top is held at step 0, one below the range at the last step.
    const double steps_down = std::ceil((TopGainDb(band) - record_.gain_db) / gain.step_db);
    const double step = std::clamp(steps_down, 0.0, static_cast<double>(gain.steps - 1));
    return {band, record_.gain_state, static_cast<std::size_t>(step), record_.if_row, record_.if_column};
}

Baseband FrontEnd::Receive(const Scene& scene, const Route& route, double tuning_hz, Shaping shaping) const {
    const Hardware& hardware = state_.hardware;
    const int temperature = state_.temperature;
    const bool direct = hardware.Bands().at(route.band).flags.Direct();
    const double if_gain_db = direct ? 0 : Hardware::IfGain(route.if_row, route.if_column, temperature);
    const double highest_dbm = -std::min<double>(record_.gain_db, TopGainDb(route.band));

    const auto gain_db = [&](double offset_hz) {
        const double rf_hz = tuning_hz + (shaping == Shaping::kRfAndIf ? offset_hz : 0);
        const double filters_db =
            shaping == Shaping::kNone
                ? 0
                : hardware.IfFilterGain(route, offset_hz, record_.decimation > 1, temperature);
        return hardware.RfGain(route, rf_hz, temperature) + if_gain_db + filters_db;
    };

    Baseband baseband;
    // Noise power grows with the bandwidth, so its amplitude grows with the root: four times the
    // sample rate doubles it. The gain at the centre stands for the whole band.
    baseband.noise_rms = Codes(scene.noise_dbm_per_hz + gain_db(0)) * std::sqrt(record_.SampleRateHz());

    // The converter takes the whole IF, so a tone can overload it although decimation then removes it.
    const auto add = [&](double offset_hz, double level_dbm) {
        // At a tick rate of 100 MHz and a sample rate of 25 MHz, a tone 20 MHz off can set
        // over_range but leaves no carrier, and one 60 MHz off does neither.
        if (std::abs(offset_hz) >= record_.TickRateHz() / 2) return;
        baseband.over_range |= level_dbm > highest_dbm;
        if (std::abs(offset_hz) >= record_.SampleRateHz() / 2) return;
        baseband.carriers.push_back({offset_hz, Codes(level_dbm + gain_db(offset_hz))});
    };
    for (const Tone& tone : scene.tones) {
        if (hardware.Hears(tone.frequency_hz)) add(tone.frequency_hz - tuning_hz, tone.level_dbm);
    }
    if (scene.spur) add(scene.spur->offset_hz, scene.spur->level_dbm);
    return baseband;
}

IqImbalance FrontEnd::Imbalance(const Route& route, double tuning_hz) const {
    if (state_.scene.imbalance) return *state_.scene.imbalance;
    if (state_.hardware.Bands()[route.band].flags.Direct()) return {};
    return state_.hardware.Imbalance(tuning_hz, state_.temperature);
}

std::vector<Sample> FrontEnd::TakeSamples(const Baseband& baseband, std::size_t count, double stride) {
    // Read before Skip moves the clock, as this is the time of the first sample. Taking 1000
    // samples at a stride of 1.5 and a decimation of 4 then adds 1500 × 4 = 6000 ticks.
    const long double now_s = static_cast<long double>(state_.ticks) / record_.TickRateHz();
    Skip(std::llround(static_cast<double>(count) * stride));
    return Synthesise(baseband, now_s, stride / record_.SampleRateHz(), count, state_.random);
}

void FrontEnd::Skip(std::uint64_t samples) {
    state_.ticks += samples * record_.decimation;
}

Packet FrontEnd::BeginPacket(PacketType type, const Route& route, double frequency_hz) const {
    Packet packet;
    packet.type = type;
    packet.padded_bytes = record_.packet_bytes;
    packet.sample_counter = state_.ticks;

    StateWords& words = packet.state;
    words.temperature = state_.temperature;
    // Row 1, column 2, gain state 3 and step 4 give 8192 + 512 + 96 + 4 = 8804. State and step
    // must stay below 8 and 32, or they would run into the bits above them.
    words.gain_code = static_cast<std::uint16_t>(route.if_row << 13 | route.if_column << 8 |
                                                 route.gain_state << 5 | route.gain_step);
    words.frequency_hz = std::llround(frequency_hz);
    words.band_and_path =
        (state_.tables.Flags(route.band).word & ~0xFFU) | static_cast<std::uint8_t>(route.band);
    words.clock_term1 = static_cast<std::uint32_t>(record_.adc_clock_hz / record_.decimation);
    words.clock_term2 = static_cast<std::uint16_t>(record_.decimation);
    return packet;
}

FrontEnd::Flatness::Flatness(const FrontEnd& front_end, const Route& route, const FlatnessRule& rule)
    : front_end_(front_end),
      flags_(front_end.state_.tables.Flags(route.band)),
      group_b_shift_(rule.group_b_shift),
      unity_(front_end.state_.hardware.Id().HasOldFirmware() ? 1 << 16 : 1 << 19) {
    // Returning here leaves both tables empty, which At takes as a factor of 1.
    if (rule.bypassed || flags_.Direct()) return;
    const ReceiverState& state = front_end.state_;
    group_a_ = state.tables.GroupA(GroupATable(flags_, rule, state.hardware.Id().HasOldFirmware()));
    group_b_ = rule.smoothed && route.if_row == 0 ? state.tables.SmoothedGroupB()
                                                  : state.tables.GroupB(route.if_row);
}

double FrontEnd::Flatness::At(double offset_hz) const {
    if (group_a_.empty()) return 1;
    const IfPosition position = front_end_.state_.hardware.LocateInIf(
        flags_, offset_hz, front_end_.record_.decimation > 1, group_b_shift_);
    // Table entries are fixed-point numbers in which unity_ stands for 1, so with 1 << 19 the
    // entries 655360 and 524288 give 1.25 × 1 = 1.25.
    return Tables::FlatnessAt(group_a_, position.group_a) / unity_ *
           Tables::FlatnessAt(group_b_, position.group_b) / unity_;
}

}  // namespace vexo::sim
