/*
 * Turns the scene into three kinds of packet stream: IQ samples, detected power and lines of
 * spectrum codes. Stream::Next receives the baseband, asks for a trigger or a repeat when no
 * acquisition is under way, cuts the acquisition into packets and leaves the payload to the
 * virtual Fill. The derived constructors decode their own settings and then have to call SetItems,
 * since the cutting rests on the size of an item. The tick counter in the front end's state is the
 * clock on which delays and repeats are placed.
 */
#include "simulator/receiver/streams.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "simulator/receiver/spectrum.hpp"
#include "simulator/receiver/triggered_source.hpp"
#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

// Triggers, repeats and the cutting of an acquisition into packets. An item is a sample, a point or a line.
class Stream : public TriggeredSource {
public:
    std::optional<Packet> Next() final {
        const double tuning_hz = front_end_.Config().frequency_hz;
        const Route route = front_end_.RouteFor(tuning_hz);
        const Shaping shaping = type_ == PacketType::kRealTime ? Shaping::kIf : Shaping::kNone;
        const Baseband baseband = front_end_.Receive(route, tuning_hz, shaping);

        // Noted before BeginAcquisition refills the count, so that the event goes into the first
        // packet alone. The baseband is received earlier because level and mask triggers judge it.
        const bool begins = items_left_ == 0;
        if (begins && !BeginAcquisition(route, baseband)) return std::nullopt;
        const std::size_t items = std::min<std::uint64_t>(items_left_, items_per_packet_);
        // A count of 1000 at 300 a packet gives 300, 300, 300 and 100. A continuous acquisition is
        // not counted down, so a single trigger keeps it running.
        if (!timing_.continuous) items_left_ -= items;

        Packet packet = front_end_.BeginPacket(type_, route, tuning_hz);
        // The last packet of a counted acquisition is as long as what is left, not a whole read.
        if (items < items_per_packet_) packet.padded_bytes = 0;
        packet.state.over_range = baseband.over_range ? 1 : 0;
        packet.event_list.time_stamp = trigger_tick_;
        if (begins) packet.event_list.events.push_back({kRisingEdgeAtStart, trigger_tick_});
        Fill(packet, route, baseband, items);
        return packet;
    }

    std::optional<StateWords> StateAtStart() const final {
        const double tuning_hz = front_end_.Config().frequency_hz;
        return front_end_.BeginPacket(type_, front_end_.RouteFor(tuning_hz), tuning_hz).state;
    }

    // A counted acquisition is already in the instrument's memory, and is still delivered.
    void StopBusTrigger() final {
        if (!timing_.continuous || front_end_.Config().trigger != TriggerCode::kBus) return;
        items_left_ = 0;
        ForgetTriggers();
    }

protected:
    Stream(const FrontEnd& front_end, ByteView record, PacketType type)
        : TriggeredSource(front_end, front_end.Config().trigger),
          type_(type),
          timing_(DecodeStreamTiming(record)) {}

    // For derived constructors, once they know the item's size. A remainder of the payload goes
    // unused: 1000 bytes hold 83 items of 12. Empty packets are refused because the Fill methods
    // look for a peak and need an item to find.
    void SetItems(std::size_t item_bytes, std::uint64_t counted_items) {
        const Record& record = front_end_.Config();
        Require(record.payload_bytes <= record.PayloadRoom(), "the payload does not fit the packet");
        items_per_packet_ = record.payload_bytes / item_bytes;
        items_per_acquisition_ = timing_.continuous ? items_per_packet_ : counted_items;
        Require(items_per_packet_ > 0 && items_per_acquisition_ > 0, "a packet would be empty");
    }

    virtual void Fill(Packet& packet, const Route& route, const Baseband& baseband, std::size_t items) = 0;
    virtual bool BreaksMask(const Route& /*route*/, const Baseband& /*baseband*/) { return false; }

private:
    static constexpr std::uint32_t kRisingEdgeAtStart = 1U << 31 | 14;

    bool Triggered(const Route& route, const Baseband& baseband) {
        const TriggerCode trigger = front_end_.Config().trigger;
        if (trigger == TriggerCode::kSpectrumMask) return BreaksMask(route, baseband);
        if (trigger != TriggerCode::kPowerLevel) return TakeTrigger(timing_.timer_period);

        // The highest envelope that the carriers can reach, with their phases aligned; noise
        // counts only in their absence. It is compared as a power: 300 and 400 make 700, which
        // meets a threshold of up to 490000.
        double crest = baseband.carriers.empty() ? baseband.noise_rms : 0;
        for (const Carrier& carrier : baseband.carriers) crest += carrier.amplitude;
        return crest * crest >= timing_.threshold;
    }

    bool BeginAcquisition(const Route& route, const Baseband& baseband) {
        std::uint64_t& ticks = front_end_.State().ticks;
        if (repeats_left_ > 0) {
            --repeats_left_;
            // A repeat is due one period after the last start, or at once if that has passed:
            // after a start at 1000 with a period of 500, tick 1300 moves to 1500 and tick 1800
            // stays.
            ticks = std::max(ticks, start_tick_ + timing_.repeat_period);
        } else {
            if (!Triggered(route, baseband)) return false;
            // The acquisition now starting is the first of the repeats, so one fewer is left.
            repeats_left_ = timing_.continuous ? 0 : timing_.repeats - 1;
            // Taken before the delay, so packets carry the trigger's time: a trigger at 5000 with
            // a delay of 200 starts the acquisition at 5200 and is stamped 5000, and so are its
            // repeats.
            trigger_tick_ = ticks;
            ticks += timing_.delay;
        }
        start_tick_ = ticks;
        items_left_ = items_per_acquisition_;
        return true;
    }

    PacketType type_;
    StreamTiming timing_;
    std::size_t items_per_packet_ = 0;
    std::uint64_t items_per_acquisition_ = 0;
    std::uint64_t items_left_ = 0;
    int repeats_left_ = 0;
    std::uint64_t trigger_tick_ = 0;
    std::uint64_t start_tick_ = 0;
};

class IqStream final : public Stream {
public:
    IqStream(const FrontEnd& front_end, ByteView record)
        : Stream(front_end, record, PacketType::kIq), settings_(DecodeIqSettings(record)) {
        SetItems(BytesPerSample(settings_.format), front_end.Config().samples);
    }

private:
    void Fill(Packet& packet, const Route& route, const Baseband& baseband, std::size_t items) override {
        std::vector<Sample> samples = front_end_.TakeSamples(baseband, items);
        Unbalance(samples, front_end_.Imbalance(route, front_end_.Config().frequency_hz));
        // The correction works on samples that already bear the hardware's imbalance, and both
        // come before rounding.
        Correct(samples, settings_.correction);
        packet.payload = Quantise(samples, settings_.format);

        // Quantise has rounded the samples in place, so this is the peak of the codes sent.
        const auto peak = std::ranges::max_element(samples, {}, &Sample::Power);
        // The square of a 32-bit code outgrows the 32-bit field: 2^30 squares to 2^60 and is
        // stored as 2^29.
        const double peak_scale = settings_.format == SampleFormat::kInt32 ? 0x1p-31 : 1;
        packet.SetField(0x38, static_cast<std::uint16_t>(settings_.format));
        packet.SetField(0x3C, front_end_.Config().samples);
        packet.SetField(0x44, static_cast<std::uint32_t>(std::llround(peak->Power() * peak_scale)));
        packet.SetField(0x48, static_cast<std::uint32_t>(peak - samples.begin()));
    }

    IqSettings settings_;
};

class PowerDetector final : public Stream {
public:
    PowerDetector(const FrontEnd& front_end, ByteView record)
        : Stream(front_end, record, PacketType::kDetector), settings_(DecodeDetectorSettings(record)) {
        SetItems(sizeof(float), front_end.Config().samples);
    }

private:
    static constexpr std::size_t kMaxLooks = 8;  // samples worked out for one point, spread over its time
    static constexpr double kTo32Bits = 65536;

    // Magnitudes of 3 and 4 give 3.5 as average, 4 as peak, about 3.54 as RMS and 3, the first
    // sample, by default.
    double Magnitude(std::span<const Sample> samples) const {
        double highest = 0;
        double power = 0;
        double magnitude = 0;
        for (const Sample& sample : samples) {
            highest = std::max(highest, sample.Power());
            power += sample.Power();
            magnitude += std::sqrt(sample.Power());
        }
        const auto count = static_cast<double>(samples.size());
        switch (settings_.detector) {
            case PointDetector::kAverage: return magnitude / count;
            case PointDetector::kPeak: return std::sqrt(highest);
            case PointDetector::kRms: return std::sqrt(power / count);
            default: return std::sqrt(samples.front().Power());
        }
    }

    void Fill(Packet& packet, const Route& /*route*/, const Baseband& baseband, std::size_t items) override {
        // 100 samples a point become 8 looks, 12.5 samples apart, and 4 become 4 looks, 1 apart.
        // Looks times stride is the point's full length, so points follow each other without gaps.
        const std::size_t looks = std::min<std::size_t>(settings_.samples_per_point, kMaxLooks);
        const double stride = settings_.samples_per_point / static_cast<double>(looks);
        const std::vector<Sample> samples = front_end_.TakeSamples(baseband, items * looks, stride);

        std::vector<float> points(items);
        packet.payload.resize(items * sizeof(float));
        for (std::size_t i = 0; i < items; ++i) {
            points[i] =
                static_cast<float>(kTo32Bits * Magnitude(std::span(samples).subspan(i * looks, looks)));
            Put(packet.payload, i * sizeof(float), points[i]);
        }

        const auto peak = std::ranges::max_element(points);
        packet.SetField(0x38, static_cast<std::uint16_t>(settings_.detector));
        packet.SetField(0x3C, settings_.samples_per_point);
        packet.SetField(0x40, front_end_.Config().samples);
        packet.SetField(0x48, *peak);
        packet.SetField(0x4C, static_cast<std::uint32_t>(peak - points.begin()));
    }

    DetectorSettings settings_;
};

class RealTimeSpectrum final : public Stream {
public:
    RealTimeSpectrum(const FrontEnd& front_end, ByteView record)
        : Stream(front_end, record, PacketType::kRealTime),
          settings_(DecodeRealTimeSettings(record)),
          fft_(front_end, settings_.fft, settings_.frames) {
        const FftShape& shape = settings_.fft;
        // Cells divides by the width, so zero is refused first. Without a remainder Detect's edge
        // cells are as wide as the others: 800 bins at 4 make 200 cells, and (800 - 198 * 4) / 2
        // is 4.
        Require(shape.detector_width > 0 && shape.bins % shape.detector_width == 0,
                "the bins do not divide into points");
        // An item is a whole line at one byte a point. Samples short of a full line are dropped
        // from the count.
        SetItems(Cells() * PointsPerCell(shape.detector), front_end.Config().samples / SamplesPerLine());
        Expect(front_end.RouteFor(front_end.Config().frequency_hz), {});  // refuses missing tables
    }

    void ArmMask(bool armed) override { mask_armed_ = armed; }

private:
    static constexpr float kDbPerCode = 0.75F;
    static constexpr float kLevelOfCodeZero = -42;

    std::size_t Cells() const { return settings_.fft.bins / settings_.fft.detector_width; }
    std::uint64_t SamplesPerLine() const { return settings_.frames.Ffts() * settings_.fft.size; }

    std::vector<InstrumentFft::Expectation> Expect(const Route& route, const Baseband& baseband) const {
        return fft_.Expect(baseband, {front_end_, route, settings_.flatness}, 0, settings_.fft.bins);
    }

    // As an FFT lists them: from the centre up, then the lower half.
    Bytes Codes(std::span<const Point> points) const {
        const auto normaliser = static_cast<float>(fft_.Normaliser());
        Bytes codes(points.size());
        std::ranges::transform(points, codes.begin(), [&](const Point& point) {
            // A level of 90 dB gives (90 + 42) / 0.75 = 176. A bin of zero has a level of minus
            // infinity, which the clamp turns into code 0 before the cast.
            const float level_db = 20 * std::log10(point.value.high / normaliser);
            return static_cast<std::uint8_t>(
                std::rint(std::clamp((level_db - kLevelOfCodeZero) / kDbPerCode, 0.F, 255.F)));
        });
        std::rotate(codes.begin(), codes.begin() + std::ssize(codes) / 2, codes.end());
        return codes;
    }

    bool BreaksMask(const Route& route, const Baseband& baseband) override {
        const ByteView mask = front_end_.State().tables.Mask();
        // Returns before noise is drawn, so an idle mask leaves the random sequence alone. The
        // mask needs one code for each bin, and another length does not trigger.
        if (!mask_armed_ || mask.size() != settings_.fft.bins) return false;
        const std::vector<Bin> bins = fft_.Draw(Expect(route, baseband), front_end_.State().random);
        const Bytes codes = Codes(Detect(bins, BinDetector::kSample, bins.size(), 1));
        // The mask is read in the order of Codes, centre first. A code equal to its limit passes,
        // and a single one above it breaks the mask.
        return !std::ranges::equal(codes, mask, std::less_equal{});
    }

    void Fill(Packet& packet, const Route& route, const Baseband& baseband, std::size_t items) override {
        const FftShape& shape = settings_.fft;
        const auto expected = Expect(route, baseband);
        for (std::size_t line = 0; line < items; ++line) {
            const std::vector<Bin> bins = fft_.Draw(expected, front_end_.State().random);
            Append(packet.payload, Codes(Detect(bins, shape.detector, Cells(), shape.detector_width)));
        }
        // The lines were worked out without taking samples, so the time they cover is skipped by
        // hand.
        front_end_.Skip(items * SamplesPerLine());

        const auto peak = std::ranges::max_element(packet.payload);
        packet.SetField(0x38, static_cast<std::uint32_t>(shape.bins));
        packet.SetField(0x3C, static_cast<std::uint32_t>(shape.detector_width));
        packet.SetField(0x40, static_cast<std::uint32_t>(shape.detector));
        packet.SetField(0x44, std::uint32_t{*peak});
        packet.SetField(0x48, static_cast<std::uint32_t>(peak - packet.payload.begin()));
    }

    RealTimeSettings settings_;
    InstrumentFft fft_;
    // Off at first, so a mask trigger holds the stream back until ArmMask is called with true.
    bool mask_armed_ = false;
};

}  // namespace

std::unique_ptr<PacketSource> StartIqStream(const FrontEnd& front_end, ByteView record) {
    return std::make_unique<IqStream>(front_end, record);
}

std::unique_ptr<PacketSource> StartPowerDetector(const FrontEnd& front_end, ByteView record) {
    return std::make_unique<PowerDetector>(front_end, record);
}

// The constructor makes the checks, so settings it refuses throw here and not at the first packet.
std::unique_ptr<PacketSource> StartRealTimeSpectrum(const FrontEnd& front_end, ByteView record) {
    return std::make_unique<RealTimeSpectrum>(front_end, record);
}

}  // namespace vexo::sim
