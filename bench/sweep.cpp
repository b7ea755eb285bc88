/*
 * Times full sweeps through the library against three baselines: raw socket reads, a plain FFT,
 * and shorter sweeps by the library itself. A Sweeper configures the device and sweeps once,
 * during which its sender records one packet per hop. Sweeps builds the jobs that go through the
 * library, and InstrumentHops builds a whole row with a bare-socket baseline. Both sides of a row
 * must cover the same number of hops per iteration for the ratio to mean anything.
 */
#include <string>
#include <vector>

#include "bench/packet_sender.hpp"
#include "bench/ratio.hpp"
#include "bench/transform.hpp"
#include "vexo_api.h"

namespace vexo::bench {
namespace {

// Undivided and undecimated, as both kinds of sweep below are.
constexpr double kHopSpanHz = 78.125e6;
// 206,250,001 Hz, 1 Hz above a multiple of the hop span counted from 50 MHz.
constexpr double kStartHz = 50e6 + 2 * kHopSpanHz + 1;

constexpr double kInstrumentRbwHz = 100e3;
constexpr double kHostRbwHz = 3016;  // 65,517 samples
constexpr std::uint32_t kFewHops = 10;
constexpr std::uint32_t kManyHops = 100;

// A sweep that has been through all its hops once.
struct Sweeper {
    // The sender records `hops` packets, so its replay repeats exactly one sweep and each further
    // sweep starts at the first hop.
    Sweeper(std::uint32_t hops, double rbw_hz, std::uint32_t hop_points) : sender(hops) {
        SWP_Profile profile;
        SWP_ProfileDeInit(sender.Device(), &profile);
        profile.StartFreq = kStartHz;
        // Ends 1 Hz below a hop boundary. Ten hops run from 206,250,001 to 987,499,999 Hz, so
        // neither end spills into another hop.
        profile.StopFreq = kStartHz + hops * kHopSpanHz - 2;
        profile.RBWMode = RBWMode_Manual;
        profile.RBW = rbw_hz;
        profile.TracePoints = hops * hop_points;
        // Another hop count would not fit the recording, nor the work that the baseline does.
        if (SWP_Configuration(sender.Device(), &profile, &profile, &info) != RC_Ok || info.HopCount != hops) {
            return;
        }
        frequencies.resize(info.TotalPoints);
        levels.resize(info.TotalPoints);
        // This first sweep makes the recording, which SwitchToBareSocket requires.
        running = Sweep();
    }

    bool Sweep() {
        return SWP_GetFullSweep(sender.Device(), frequencies.data(), levels.data(), &aux) == RC_Ok;
    }

    PacketSender sender;
    SWP_TraceInfo info{};
    std::vector<double> frequencies;
    std::vector<float> levels;
    MeasAuxInfo aux{};
    bool running = false;
};

// The returned job outlives this call, so it copies the arguments. One iteration makes `sweeps`
// full sweeps; opening and configuring stay outside the timing.
Job Sweeps(std::uint32_t sweeps, std::uint32_t hops, double rbw_hz, std::uint32_t hop_points) {
    return [=](benchmark::State& state) {
        Sweeper sweeper(hops, rbw_hz, hop_points);
        for ([[maybe_unused]] auto iteration : state) {
            for (std::uint32_t sweep = 0; sweep < sweeps; ++sweep) {
                sweeper.running = sweeper.running && sweeper.Sweep();
            }
        }
        if (!sweeper.running) state.SkipWithError("the sweep does not run");
    };
}

Ratio InstrumentHops(std::uint32_t hop_points) {
    const auto bare_socket = [=](benchmark::State& state) {
        Sweeper sweeper(kManyHops, kInstrumentRbwHz, hop_points);
        sweeper.sender.SwitchToBareSocket();
        for ([[maybe_unused]] auto iteration : state) {
            // One frame per hop, so an iteration receives as many packets as one sweep of the
            // library.
            for (std::uint32_t hop = 0; hop < kManyHops; ++hop) sweeper.sender.ReceiveBare();
        }
    };
    return {"SWP_GetFullSweep, hops of " + std::to_string(hop_points) + " points",
            Sweeps(1, kManyHops, kInstrumentRbwHz, hop_points), "bare socket", bare_socket, RateAtLeast(0.5)};
}

// The host FFT row sweeps a single hop, to set one transform against one. The last row covers 100
// hops on both sides, as 1 x 100 and as 10 x 10, and so shows whether a hop costs more in a long
// sweep: if the short sweeps take 800 us together, the long one may take 1,000 us.
[[maybe_unused]] const bool kAdded =
    AddRatio(InstrumentHops(40)) && AddRatio(InstrumentHops(800)) &&
    AddRatio({"SWP_GetFullSweep, host FFT of 65,536", Sweeps(1, 1, kHostRbwHz, 4000),
              "liquid-dsp fft_execute", TransformWithLiquid, TimeAtMost(2)}) &&
    AddRatio({"SWP_GetFullSweep, once over 100 hops", Sweeps(1, kManyHops, kInstrumentRbwHz, 200),
              "ten times over 10 hops", Sweeps(kManyHops / kFewHops, kFewHops, kInstrumentRbwHz, 200),
              TimeAtMost(1.25)});

}  // namespace
}  // namespace vexo::bench
