/*
 * Runs a sweep hop by hop, one packet per measurement. `Sweep` holds the walk: it asks for a
 * trigger between sweeps, then calls the derived class's `Measure`, which must call `NextHop` once
 * the hop is done. One derived class transforms, combines and detects; the other sends quantised
 * samples and steps through frames and sub-bands itself. The tick counter in the front end's state
 * is shared with the trigger code, so a hop's dwell also decides which pulse comes next.
 */
#include "simulator/receiver/sweep.hpp"

#include <algorithm>
#include <cmath>

#include "simulator/receiver/triggered_source.hpp"
#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

std::size_t BinsPerHop(const SweepSettings& sweep) {
    return sweep.fft.bins / sweep.SubBands();
}

// A pair is a high and a low value for one point: 800 values make 400 points, and a lone value
// none.
std::size_t PointsPerHop(const SweepSettings& sweep) {
    return sweep.values / (sweep.frames.GivesPairs() ? 2 : 1);
}

std::size_t CellsPerHop(const SweepSettings& sweep) {
    return PointsPerHop(sweep) / PointsPerCell(sweep.fft.detector);
}

// A zero span asks for cells of one bin under any detector, and for no more values when they come in pairs.
SweepSettings WithWorkableCells(SweepSettings sweep) {
    // Comes before the division below, which would otherwise divide by zero when a single value is
    // asked for in pairs.
    Require(PointsPerHop(sweep) > 0, "a hop has no whole point");
    const std::size_t width = BinsPerHop(sweep) / PointsPerHop(sweep);
    // A hop of 400 bins and 100 points gets cells of 4 bins, reduced by maximum. With 400 points
    // the width stays 1, but a detector of two points per cell still gives way to the maximum.
    if (sweep.fft.detector_width == 1 && (PointsPerCell(sweep.fft.detector) == 2 || width > 1)) {
        sweep.fft.detector_width = width;
        sweep.fft.detector = BinDetector::kMaximum;
    }
    return sweep;
}

// The walk over the hops. Either external trigger code starts a whole sweep.
class Sweep : public TriggeredSource {
public:
    std::optional<Packet> Next() final {
        if (!running_ && !TakeTrigger()) return std::nullopt;
        running_ = true;
        return Measure();
    }

protected:
    // Left as it is, the timer code would make `TakeTrigger` step to the next tick instead of the
    // next pulse, so it is replaced by the external one.
    Sweep(const FrontEnd& front_end, const SweepSettings& sweep)
        : TriggeredSource(front_end, front_end.Config().trigger == TriggerCode::kTimer
                                         ? TriggerCode::kExternal
                                         : front_end.Config().trigger),
          sweep_(sweep) {
        Require(!sweep.step_came_as_count || front_end.State().hardware.Id().TakesHopCount(),
                "this firmware takes no hop count");
    }

    virtual Packet Measure() = 0;

    double TuningHz(double index) const { return sweep_.first_hz + index * sweep_.step_hz; }
    // The route comes from the middle of the hop's tunings, so its sub-bands share one: hop 3 with
    // 4 sub-bands uses tunings 3 to 6 and is routed at 4.5.
    Route RouteOf(std::uint32_t hop) const {
        return front_end_.RouteFor(TuningHz(hop + (sweep_.SubBands() - 1) / 2.0));
    }

    Baseband Receive(const Route& route, std::uint32_t sub_band) const {
        return front_end_.Receive(route, TuningHz(hop_ + sub_band), Shaping::kRfAndIf);
    }

    // Adds the dwell to the time, 100 µs at 125 MHz being 12500 ticks, and wraps after the last
    // hop. Back at hop 0 `running_` falls, so the next packet waits for a trigger.
    void NextHop() {
        front_end_.State().ticks += std::llround(sweep_.dwell_us * 1e-6 * front_end_.Config().TickRateHz());
        hop_ = (hop_ + 1) % sweep_.hops;
        running_ = hop_ != 0;
    }

    const SweepSettings sweep_;
    std::uint32_t hop_ = 0;

private:
    bool running_ = false;
};

class SpectrumSweep final : public Sweep {
public:
    SpectrumSweep(const FrontEnd& front_end, const SweepSettings& sweep)
        : Sweep(front_end, WithWorkableCells(sweep)), fft_(front_end, sweep.fft, sweep.frames) {
        const Record& record = front_end.Config();
        // Checked on `sweep_`, the copy with adjusted cells, as that is what `Measure` detects
        // with.
        Require(CellsFit(BinsPerHop(sweep_), CellsPerHop(sweep_), sweep_.fft.detector_width),
                "the detector's cells do not fit the hop");
        Require(std::size_t{8} * sweep.values <= record.PayloadRoom(),
                "the spectrum does not fit the packet");
        RequireFlatnessTables();
    }

private:
    // Builds the flatness of each band from the first hop's to the last's and drops it. A failure
    // in building one then shows at the start, not in the middle of a sweep.
    void RequireFlatnessTables() const {
        const std::size_t last_band = RouteOf(sweep_.hops - 1).band;
        for (Route route = RouteOf(0); route.band <= last_band; ++route.band) {
            const FrontEnd::Flatness flatness(front_end_, route, sweep_.flatness);
        }
    }

    // Each tuning sees the hop in another part of its band. What moves with the tuning loses to the rest.
    std::vector<Bin> LowestOfSubBands(const Route& route, bool& over_range) {
        const std::size_t count = BinsPerHop(sweep_);
        const FrontEnd::Flatness flatness(front_end_, route, sweep_.flatness);
        std::vector<Bin> lowest(count, {HUGE_VALF, HUGE_VALF});
        for (std::uint32_t sub_band = 0; sub_band < sweep_.SubBands(); ++sub_band) {
            const Baseband baseband = Receive(route, sub_band);
            over_range |= baseband.over_range;
            // As the tuning rises, the hop sinks within the band: with 4 sub-bands of 400 bins,
            // the first tuning reads from bin 1200 and the last from bin 0.
            const std::size_t first_bin = (sweep_.SubBands() - 1 - sub_band) * count;
            const auto bins =
                fft_.Draw(fft_.Expect(baseband, flatness, first_bin, count), front_end_.State().random);
            // The high value alone decides, and the low one comes along, so a pair stays from one
            // sub-band.
            std::ranges::transform(bins, lowest, lowest.begin(),
                                   [](Bin one, Bin other) { return one.high > other.high ? other : one; });
        }
        return lowest;
    }

    Packet Measure() override {
        const Route route = RouteOf(hop_);
        Packet packet = front_end_.BeginPacket(PacketType::kSpectrum, route, sweep_.first_hz);
        bool over_range = false;
        const std::vector<Bin> bins = LowestOfSubBands(route, over_range);
        packet.state.over_range = over_range ? 1 : 0;
        SetHopFields(packet, sweep_, hop_, frame_);
        SetSpectrum(packet, sweep_,
                    Detect(bins, sweep_.fft.detector, CellsPerHop(sweep_), sweep_.fft.detector_width),
                    fft_.Normaliser());

        const std::uint16_t packets =
            sweep_.frames.detector == FrameDetector::kEveryFrame ? sweep_.frames.frames : 1;
        // The hop's FFTs are spread evenly over its packets: 8 FFTs of 2048 in 4 packets skip 4096
        // at a time.
        front_end_.Skip(sweep_.frames.Ffts() / packets * sweep_.fft.window_length);
        frame_ = static_cast<std::uint16_t>((frame_ + 1) % packets);
        if (frame_ == 0) NextHop();
        return packet;
    }

    InstrumentFft fft_;
    std::uint16_t frame_ = 0;
};

class SampleSweep final : public Sweep {
public:
    SampleSweep(const FrontEnd& front_end, const SweepSettings& sweep)
        : Sweep(front_end, sweep),
          samples_per_packet_(front_end.Config().PayloadRoom() / BytesPerSample(sweep.format)) {
        const Record& record = front_end.Config();
        Require(record.payload_bytes == record.samples * BytesPerSample(sweep.format),
                "the payload is not one frame of samples");
        // Rounds up: 1000 samples at 400 a packet give 999 / 400 + 1 = 3. The test for zero comes
        // first, as it guards the division.
        Require(samples_per_packet_ > 0 &&
                    (record.samples - 1) / samples_per_packet_ + 1 == sweep.packets_per_frame,
                "the frame does not fill its packets");
    }

private:
    Packet Measure() override {
        const Route route = RouteOf(hop_);
        const Baseband baseband = Receive(route, sub_band_);
        const std::size_t count =
            std::min<std::uint64_t>(samples_per_packet_, front_end_.Config().samples - samples_sent_);

        Packet packet = front_end_.BeginPacket(PacketType::kSweepSamples, route, sweep_.first_hz);
        packet.state.over_range = baseband.over_range ? 1 : 0;
        packet.state.run_mark = sweep_.divider != 0 && sub_band_ == 0 ? 1 : 0;
        SetHopFields(packet, sweep_, hop_, static_cast<std::uint16_t>(frame_));
        std::vector<Sample> samples = front_end_.TakeSamples(baseband, count);
        packet.payload = Quantise(samples, sweep_.format);
        // Comes last, because it changes the hop, frame and sub-band that the packet was built
        // from.
        MoveOn(count, route.band);
        return packet;
    }

    // Counts like an odometer: a counter that wraps to 0 moves the next one. The packet's count is
    // capped at the frame's end, so `samples_sent_` hits 0 exactly there.
    void MoveOn(std::size_t samples, std::size_t band) {
        samples_sent_ = (samples_sent_ + samples) % front_end_.Config().samples;
        if (samples_sent_ != 0) return;
        frame_ = (frame_ + 1) % sweep_.frames.Ffts();
        if (frame_ != 0) return;
        if (sub_band_ + 1 < sweep_.SubBands()) {
            ++sub_band_;
            return;
        }
        NextHop();
        // `sub_band_` otherwise stays at its last value: after hop 0 has sent tunings 0 to 3, hop
        // 1 lacks just tuning 4. Another band means another route, so its first hop starts afresh.
        if (hop_ == 0 || RouteOf(hop_).band != band) sub_band_ = 0;
    }

    std::size_t samples_per_packet_;
    std::uint32_t sub_band_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t samples_sent_ = 0;
};

// Without a divider the instrument keeps the FFT's order: from the centre up, then the lower half.
void PutInFftOrder(std::vector<Point>& points, const SweepSettings& sweep) {
    const std::size_t bins = BinsPerHop(sweep);
    if (points.size() != 2 || sweep.fft.detector_width != bins) {
        std::rotate(points.begin(), points.begin() + std::ssize(points) / 2, points.end());
        return;
    }
    // The two points of a hop that is a single cell: their positions are in that order too.
    for (Point& point : points) point.position = (point.position + bins / 2) % bins;
    // With 400 bins, positions 50 and 300 have become 250 and 100, so the second point now goes
    // first.
    std::ranges::sort(points, {}, &Point::position);
}

}  // namespace

// The casts fix the type handed to `SetField`. The hop at 0x38 and the count at 0x3C are read back
// by the TCP connection to recognise a sweep's last hop.
void SetHopFields(Packet& packet, const SweepSettings& sweep, std::uint32_t hop, std::uint16_t frame) {
    packet.SetField(0x38, hop);
    packet.SetField(0x3C, sweep.hops);
    packet.SetField(0x40, frame);
    packet.SetField(0x48, static_cast<std::uint32_t>(sweep.fft.bins));
    packet.SetField(0x4C, sweep.frames.averages);
    packet.SetField(0x4E, sweep.frames.frames);
    packet.SetField(0x50, static_cast<std::uint16_t>(sweep.frames.averaging));
    packet.SetField(0x52, static_cast<std::uint16_t>(sweep.frames.detector));
    packet.SetField(0x56, std::uint16_t{sweep.divider});
    packet.SetField(0x60, static_cast<std::uint64_t>(sweep.step_hz));
    packet.SetField(0x6C, static_cast<std::uint16_t>(sweep.fft.detector));
    packet.SetField(0x70, sweep.values);
    packet.SetField(0x78, static_cast<std::uint16_t>(sweep.format));
    packet.SetField(0x84, sweep.packets_per_frame);
    packet.SetField(0x88, sweep.frames.last_weight);
    packet.SetField(0x8C, static_cast<std::uint32_t>(sweep.fft.detector_width));
    packet.SetField(0x90, static_cast<std::uint16_t>(sweep.reports_positions));
}

// Writes the levels first and the positions after them. `points` must not be empty, as the peak is
// read from it.
void SetSpectrum(Packet& packet, const SweepSettings& sweep, std::span<const Point> points,
                 std::uint32_t normaliser) {
    const std::size_t per_point = sweep.frames.GivesPairs() ? 2 : 1;
    const std::size_t values = per_point * points.size();
    const auto peak =
        std::ranges::max_element(points, {}, [](const Point& point) { return point.value.high; });
    // Counted in values: in pairs, the peak of point 3 is value 6, the high one.
    std::size_t peak_index = per_point * (peak - points.begin());

    std::vector<Point> sent(points.begin(), points.end());
    if (sweep.divider == 0) {
        PutInFftOrder(sent, sweep);
        // Follows the half turn of the points: value 1 of 8 is sent as value 5.
        peak_index = (peak_index + values / 2) % values;
    }

    packet.payload.resize(8 * values);
    for (std::size_t i = 0; i < values; ++i) {
        const Point& point = sent[i / per_point];
        Put(packet.payload, 4 * i, i % per_point == 0 ? point.value.high : point.value.low);
        Put(packet.payload, 4 * (values + i), static_cast<std::uint32_t>(point.position));
    }
    packet.SetField(0x44, normaliser);
    packet.SetField(0x7C, peak->value.high);
    packet.SetField(0x80, static_cast<std::uint32_t>(peak_index));
}

std::unique_ptr<PacketSource> StartSpectrumSweep(const FrontEnd& front_end, const SweepSettings& sweep) {
    return std::make_unique<SpectrumSweep>(front_end, sweep);
}

std::unique_ptr<PacketSource> StartSampleSweep(const FrontEnd& front_end, const SweepSettings& sweep) {
    return std::make_unique<SampleSweep>(front_end, sweep);
}

}  // namespace vexo::sim
