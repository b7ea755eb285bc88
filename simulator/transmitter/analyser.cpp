/*
 * Simulates the sweep of a network analyser as an endless run of two-channel tone packets.
 * Configure stores a record and clears the source, TakeSamples measures the source's amplitude,
 * and Start needs both, in that order, before it builds a Sweep. Each packet holds the source tone
 * and then the same tone multiplied by the response at one frequency. A Sweep refers to the
 * analyser's connected device, so connecting another changes a running sweep too, while its
 * amplitude and any replaced error terms are fixed at the start.
 */
#include "simulator/transmitter/analyser.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "simulator/protocol.hpp"
#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

struct SweepSettings {
    explicit SweepSettings(ByteView record)
        : start_hz(Get<std::int64_t>(record, 0x38)),
          stop_hz(Get<std::int64_t>(record, 0x40)),
          step_hz(Get<std::int64_t>(record, 0x48)),
          tone_hz(Get<std::int64_t>(record, 0x50)),
          samples(Get<std::uint32_t>(record, 0x68)),
          reflection(Get<std::uint8_t>(record, 0x70) == 2),
          sample_rate_hz(Get<std::uint32_t>(record, 0x80) / 2.0 / Get<std::uint32_t>(record, 0x84)) {
        // Next divides by the step and takes a remainder by the number of points, so neither may
        // be zero.
        Require(step_hz > 0 && stop_hz >= start_hz, "the grid has no points");
        // A sample is two 16-bit parts, and both channels are counted: 200 samples take 800 bytes,
        // 100 samples to a channel.
        Require(Get<std::uint32_t>(record, 0x8C) == 4 * samples, "the samples do not match their bytes");
    }

    std::int64_t start_hz;
    std::int64_t stop_hz;
    std::int64_t step_hz;
    std::int64_t tone_hz;   // below zero
    std::uint32_t samples;  // of both channels
    bool reflection;
    double sample_rate_hz;
};

class Sweep : public PacketSource {
public:
    Sweep(const SweepSettings& settings, const DeviceUnderTest& device, std::optional<ErrorTerms> errors,
          double amplitude, std::int16_t temperature)
        : settings_(settings),
          device_(device),
          errors_(errors),
          amplitude_(amplitude),
          temperature_(temperature) {}

    std::optional<Packet> Next() override {
        // A host does not get to see a sweep from its first point.
        const std::int64_t points = (settings_.stop_hz - settings_.start_hz) / settings_.step_hz + 1;
        // With 101 points the first packet has index 50, the 51st index 100 and the 52nd index 0.
        const std::int64_t index = (points / 2 + packets_made_++) % points;
        const auto frequency_hz = static_cast<double>(settings_.start_hz + index * settings_.step_hz);

        // The synthesiser comes up with a new phase at every point.
        const Complex source = std::polar(amplitude_, static_cast<double>(packets_made_));
        Packet packet{.type = PacketType::kSweepSamples, .state = {.temperature = temperature_}};
        AppendTone(packet.payload, source);
        // Both channels carry the same source phase, so it cancels in their ratio.
        AppendTone(packet.payload, source * RawRatio(frequency_hz));
        packet.SetField(0x38, static_cast<std::uint32_t>(index));
        packet.SetField(0x44, settings_.samples);
        return packet;
    }

private:
    Complex RawRatio(double frequency_hz) const {
        const ErrorTerms terms = errors_.value_or(ErrorTermsAt(frequency_hz));
        if (!settings_.reflection) return terms.transmission_tracking * device_.TransmissionAt(frequency_hz);
        const Complex reflection = device_.ReflectionAt(frequency_hz);
        // With directivity 0.1, tracking 0.9, source match 0.2 and a reflection of 0.5, this gives
        // 0.1 + 0.45 / 0.9 = 0.6.
        return terms.directivity +
               terms.reflection_tracking * reflection / (1.0 - terms.source_match * reflection);
    }

    void AppendTone(Bytes& payload, Complex sample) const {
        const double cycles_per_sample = static_cast<double>(settings_.tone_hz) / settings_.sample_rate_hz;
        // The minus sign makes a tone below zero turn forwards: at minus a quarter of the sample
        // rate, each sample is 90 degrees ahead of the last.
        const Complex turn = std::polar(1.0, -2 * std::numbers::pi * cycles_per_sample);
        for (std::uint32_t count = 0; count < settings_.samples / 2; ++count, sample *= turn) {
            Append(payload, static_cast<std::int16_t>(std::lround(sample.real())));
            Append(payload, static_cast<std::int16_t>(std::lround(sample.imag())));
        }
    }

    SweepSettings settings_;
    const DeviceUnderTest& device_;
    std::optional<ErrorTerms> errors_;
    double amplitude_;
    std::int16_t temperature_;
    std::int64_t packets_made_ = 0;
};

}  // namespace

void Analyser::Configure(ByteView record) {
    Require(record.size() == kVnaRecordBytes, "its record is not the analyser's");
    record_ = ToBytes(record);
    // Samples from before this configuration no longer count, so new ones must come before Start.
    source_amplitude_ = 0;
}

void Analyser::TakeSamples(ByteView samples) {
    if (samples.size() < 4) return;
    // Rounded down to a multiple of 4 to land on the first part of a sample: 20 bytes give offset
    // 8, the third of five samples.
    const std::size_t middle = samples.size() / 8 * 4;
    source_amplitude_ =
        std::hypot(Get<std::int16_t>(samples, middle), Get<std::int16_t>(samples, middle + 2));
}

std::unique_ptr<PacketSource> Analyser::Start(ByteView record, std::int16_t temperature) {
    Require(std::ranges::equal(record, record_), "its record is not the one configured");
    Require(source_amplitude_ > 0, "no source tone has come");
    // Once the queue is empty, the device connected last stays for later sweeps.
    if (!waiting_.empty()) {
        connected_ = waiting_.front();
        waiting_.pop_front();
    }
    return std::make_unique<Sweep>(SweepSettings(record), connected_, replaced_errors_, source_amplitude_,
                                   temperature);
}

}  // namespace vexo::sim
