/*
 * Steps an instrument and a signal generator through a list of points worked out in advance, and
 * turns each point into one packet. The Start functions decode the record, build the list and hand
 * it to a scan whose constructor checks the settings. Next then receives a scene of the
 * generator's tone and the noise floor, opens the packet, and leaves the spectrum or the raw
 * samples to the virtual Fill. The step that a Start function leaves in the settings must suit its
 * list, because the frequency in each packet is worked back from it.
 */
#include "simulator/receiver/scans.hpp"

#include <utility>
#include <vector>

#include "simulator/receiver/spectrum.hpp"
#include "simulator/receiver/sweep.hpp"
#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

// The tone lies 5.1 MHz below the tuning. Gain and phase errors mirror a tone to the opposite
// offset, here +5.1 MHz, where the image can be told from the tone itself.
constexpr double kIqToneOffsetHz = -5.1e6;
constexpr std::size_t kMaxPoints = 1 << 20;

struct ScanPoint {
    Route route;
    double tuning_hz = 0;
    double tone_hz = 0;
};

class Scan : public PacketSource {
public:
    std::optional<Packet> Next() final {
        // An empty list gives no packets, and returning here also keeps the modulo below from
        // dividing by zero.
        if (points_.empty()) return std::nullopt;
        const ScanPoint& point = points_[index_];
        const Scene& scene = front_end_.State().scene;
        // Built afresh from two members, so the scene's own tones, spur and imbalance stay out of
        // this reception.
        const Scene generator{.tones = {{point.tone_hz, scene.scan_level_dbm}},
                              .noise_dbm_per_hz = scene.noise_dbm_per_hz};
        const Baseband baseband =
            front_end_.Receive(generator, point.route, point.tuning_hz, Shaping::kRfAndIf);

        // A host finds the tuning as this frequency plus the hop index times the hop width.
        Packet packet = front_end_.BeginPacket(type_, point.route, point.tuning_hz - index_ * hops_.step_hz);
        packet.state.over_range = baseband.over_range ? 1 : 0;
        SetHopFields(packet, hops_, index_, 0);
        Fill(packet, point, baseband);
        index_ = (index_ + 1) % hops_.hops;
        return packet;
    }

protected:
    Scan(const FrontEnd& front_end, PacketType type, const SweepSettings& hops, std::vector<ScanPoint> points)
        : front_end_(front_end), hops_(hops), type_(type), points_(std::move(points)) {
        // The decoded count gives way to the real one, so that the hop fields agree with the wrap
        // of the index when bands set the number of points.
        hops_.hops = static_cast<std::uint32_t>(points_.size());
    }

    virtual void Fill(Packet& packet, const ScanPoint& point, const Baseband& baseband) = 0;

    FrontEnd front_end_;
    SweepSettings hops_;

private:
    PacketType type_;
    std::vector<ScanPoint> points_;
    std::uint32_t index_ = 0;
};

class ResponseScan final : public Scan {
public:
    ResponseScan(const FrontEnd& front_end, const SweepSettings& hops, std::vector<ScanPoint> points)
        : Scan(front_end, PacketType::kSpectrum, hops, std::move(points)),
          fft_(front_end, hops.fft, hops.frames) {
        const Record& record = front_end.Config();
        Require(record.output == OutputKind::kSpectrum, "a response scan gives spectra");
        // Detect relies on CellsFit, since its unsigned widths would wrap below zero. One point
        // per cell makes the result exactly `values` long, which the size check after this one
        // counts on.
        Require(CellsFit(hops.fft.bins, hops.values, hops.fft.detector_width) &&
                    PointsPerCell(hops.fft.detector) == 1,
                "the detector's cells do not fit the acquisition");
        Require(std::size_t{8} * hops.values <= record.PayloadRoom(), "the spectrum does not fit the packet");
    }

private:
    void Fill(Packet& packet, const ScanPoint& point, const Baseband& baseband) override {
        const FftShape& shape = hops_.fft;
        const FrontEnd::Flatness flatness(front_end_, point.route, hops_.flatness);
        const auto bins =
            fft_.Draw(fft_.Expect(baseband, flatness, 0, shape.bins), front_end_.State().random);
        SetSpectrum(packet, hops_, Detect(bins, shape.detector, hops_.values, shape.detector_width),
                    fft_.Normaliser());
        front_end_.Skip(hops_.frames.Ffts() * shape.window_length);
    }

    InstrumentFft fft_;
};

class IqScan final : public Scan {
public:
    IqScan(const FrontEnd& front_end, const SweepSettings& hops, std::vector<ScanPoint> points)
        : Scan(front_end, PacketType::kSweepSamples, hops, std::move(points)) {
        const Record& record = front_end.Config();
        Require(record.output == OutputKind::kSweepSamples, "an IQ scan gives raw samples");
        Require(record.payload_bytes == record.samples * BytesPerSample(hops.format) &&
                    record.payload_bytes <= record.PayloadRoom(),
                "the block does not fit the packet");
    }

private:
    void Fill(Packet& packet, const ScanPoint& point, const Baseband& baseband) override {
        std::vector<Sample> samples = front_end_.TakeSamples(baseband, front_end_.Config().samples);
        // The imbalance goes in before rounding and no correction follows, unlike in the IQ
        // stream.
        Unbalance(samples, front_end_.Imbalance(point.route, point.tuning_hz));
        packet.payload = Quantise(samples, hops_.format);
    }
};

std::vector<double> Steps(double start_hz, double stop_hz, double step_hz) {
    // The sign is tested first, which keeps the division from seeing zero. A stop below the start
    // passes and gives the start alone.
    Require(step_hz > 0 && (stop_hz - start_hz) / step_hz < kMaxPoints, "the scan's step is too small");
    std::vector<double> frequencies_hz{start_hz};
    // The stop counts if a step lands on it: 10 to 30 by 10 gives 10, 20 and 30, but 10 to 25
    // gives 10 and 20.
    while (frequencies_hz.back() + step_hz <= stop_hz) {
        frequencies_hz.push_back(frequencies_hz.back() + step_hz);
    }
    return frequencies_hz;
}

const Band& BandOf(const FrontEnd& front_end, std::int64_t index) {
    const std::vector<Band>& bands = front_end.State().hardware.Bands();
    Require(index >= 0 && index < std::ssize(bands), "no such band");
    return bands[index];
}

}  // namespace

std::unique_ptr<PacketSource> StartIfScan(const FrontEnd& front_end, ByteView record) {
    SweepSettings hops = DecodeSweepSettings(record);
    Require(hops.hops <= kMaxPoints, "the scan's step is too small");
    const double tuning_hz = front_end.Config().frequency_hz;
    const Route route = front_end.RouteFor(tuning_hz);
    std::vector<ScanPoint> points;
    for (std::uint32_t step = 0; step < hops.hops; ++step) {
        points.push_back({route, tuning_hz, tuning_hz + hops.first_hz + step * hops.step_hz});
    }
    // The tuning stays put and Next subtracts index times step from it, so a step left in place
    // would make the reported frequency drift. The loop above still needs the step.
    hops.step_hz = 0;
    return std::make_unique<ResponseScan>(front_end, hops, std::move(points));
}

std::unique_ptr<PacketSource> StartRfScan(const FrontEnd& front_end, ByteView record) {
    const BandScanSettings scan = DecodeBandScanSettings(record);
    std::vector<ScanPoint> points;
    for (std::int64_t index = scan.first_band; index <= scan.last_band; ++index) {
        const Band& band = BandOf(front_end, index);
        // RouteIn takes the band from the loop, where a lookup by frequency could land in an
        // overlapping one.
        const Route route = front_end.RouteIn(index);
        const double step_hz = band.flags.Mixer() != 0 ? scan.mixer_step_hz : scan.direct_step_hz;
        for (const double hz : Steps(band.start_hz, band.stop_hz, step_hz)) points.push_back({route, hz, hz});
    }
    return std::make_unique<ResponseScan>(front_end, scan.hops, std::move(points));
}

std::unique_ptr<PacketSource> StartIqScan(const FrontEnd& front_end, ByteView record) {
    BandScanSettings scan = DecodeBandScanSettings(record);
    std::vector<ScanPoint> points;
    if (scan.first_band <= scan.last_band) {
        for (const double hz : Steps(BandOf(front_end, scan.first_band).start_hz,
                                     BandOf(front_end, scan.last_band).stop_hz, scan.mixer_step_hz)) {
            points.push_back({front_end.RouteFor(hz), hz, hz + kIqToneOffsetHz});
        }
    }
    // With this step Next reports one frequency throughout: at index 3 of a scan from 100 MHz in 2
    // MHz steps the tuning is 106 MHz, less 3 times 2 MHz.
    scan.hops.step_hz = scan.mixer_step_hz;
    return std::make_unique<IqScan>(front_end, scan.hops, std::move(points));
}

}  // namespace vexo::sim
