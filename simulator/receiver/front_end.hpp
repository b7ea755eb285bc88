#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulator/packet.hpp"
#include "simulator/receiver/hardware.hpp"
#include "simulator/receiver/record.hpp"
#include "simulator/receiver/samples.hpp"
#include "simulator/receiver/scene.hpp"
#include "simulator/receiver/tables.hpp"

namespace vexo::sim {

// What outlives an acquisition. A running one sees every change at its next packet.
struct ReceiverState {
    Hardware hardware;
    Scene scene = {};
    std::int16_t temperature = 2500;  // 0.01 °C
    Tables tables = {};
    std::uint64_t ticks = 0;  // simulated time: only acquiring, and skipping to a trigger, move it on
    Random random = {};
};

// Which of the hardware's responses depend on where in the band a tone lies.
enum class Shaping {
    kRfAndIf,  // sweeps, whose host corrects each frequency
    kIf,       // real-time spectra, whose host corrects the RF response at the centre only
    kNone,     // sample streams, whose host corrects no flatness at all
};

// The analogue chain and the converter, set up as a record asks: the scene goes in, a baseband comes out.
class FrontEnd {
public:
    // Throws `Violation` when the strategies are missing, or the record asks for what the hardware lacks.
    FrontEnd(ReceiverState& state, const Record& record);

    ReceiverState& State() const { return state_; }
    const Record& Config() const { return record_; }

    // Chooses band and attenuation from the downloaded strategies.
    Route RouteFor(double frequency_hz) const;
    Route RouteIn(std::size_t band) const;

    Baseband Receive(const Scene& scene, const Route& route, double tuning_hz, Shaping shaping) const;
    Baseband Receive(const Route& route, double tuning_hz, Shaping shaping) const {
        return Receive(state_.scene, route, tuning_hz, shaping);
    }
    IqImbalance Imbalance(const Route& route, double tuning_hz) const;

    // Samples from now on, `stride` decimated samples apart. Time moves on past them.
    std::vector<Sample> TakeSamples(const Baseband& baseband, std::size_t count, double stride = 1);
    void Skip(std::uint64_t samples);

    // The downloaded tables' correction, as a factor, at an offset from the tuning.
    class Flatness {
    public:
        Flatness(const FrontEnd& front_end, const Route& route, const FlatnessRule& rule);
        double At(double offset_hz) const;

    private:
        const FrontEnd& front_end_;
        BandFlags flags_;
        int group_b_shift_;
        double unity_;
        ByteView group_a_;  // both are empty when nothing is corrected
        ByteView group_b_;
    };

    // A packet with all that does not depend on its type, stamped with the present time.
    Packet BeginPacket(PacketType type, const Route& route, double frequency_hz) const;

private:
    double TopGainDb(std::size_t band) const;

    ReceiverState& state_;
    Record record_;
};

}  // namespace vexo::sim
