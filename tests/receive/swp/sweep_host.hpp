// A host program's view of a sweep on a simulated instrument.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/harness/rig.hpp"
#include "vexo_api.h"

namespace vexo::test {

struct Trace {
    // Arrays of exactly the promised size, so that the sanitizers see any overrun.
    explicit Trace(std::size_t points) : frequencies(points, NAN), levels(points, NAN) {}

    std::size_t PeakIndex() const { return std::ranges::max_element(levels) - levels.begin(); }
    float PeakLevel() const { return levels[PeakIndex()]; }
    double PeakFrequency() const { return frequencies[PeakIndex()]; }

    std::vector<double> frequencies;
    std::vector<float> levels;
    std::uint32_t hop_index = 0;
    std::uint32_t frame_index = 0;
    MeasAuxInfo aux{};
    std::int32_t status = RC_Failed;
};

struct SweepHost {
    explicit SweepHost(Link link = Link::kEthernet, std::uint16_t model = kDefaultModel,
                       const RigOptions& options = {})
        : rig(link, model, options) {
        EXPECT_EQ(SWP_ProfileDeInit(rig.Handle(), &profile), RC_Ok);
    }

    // Settings under which a tone reads true wherever it lies between two bins.
    void MeasurePeaks(double start_hz, double stop_hz, double rbw_hz, std::uint32_t strategy) {
        profile.StartFreq = start_hz;
        profile.StopFreq = stop_hz;
        profile.RBWMode = RBWMode_Manual;
        profile.RBW = rbw_hz;
        profile.FFTStrategy = strategy;
        profile.Window = WindowType_FlatTop;
        profile.SweepDetectorEnable = 1;
        profile.SweepDetector = SweepDetector_Maximum;
        profile.TracePoints = 1000;
        profile.BandwidthDivider = BandwidthDivider_Off;
    }

    std::int32_t Configure() { return SWP_Configuration(rig.Handle(), &profile, &applied, &info); }

    Trace ReadSweep() {
        Trace trace(info.TotalPoints);
        trace.status =
            SWP_GetFullSweep(rig.Handle(), trace.frequencies.data(), trace.levels.data(), &trace.aux);
        return trace;
    }

    Trace ReadHop() {
        Trace hop(info.HopPoints);
        hop.status = SWP_GetPartialSweep(rig.Handle(), hop.frequencies.data(), hop.levels.data(),
                                         &hop.hop_index, &hop.frame_index, &hop.aux);
        return hop;
    }

    void ExpectTone(const Trace& trace, double frequency_hz, double level_dbm) const {
        ASSERT_EQ(trace.status, RC_Ok);
        EXPECT_NEAR(trace.PeakLevel(), level_dbm, 0.1);
        // The flat-top window is level over half its width, so noise decides which point there is highest.
        EXPECT_NEAR(trace.PeakFrequency(), frequency_hz, std::max(info.FreqStep * 1.001, applied.RBW / 3));
    }

    OpenRig rig;
    SWP_Profile profile{};
    SWP_Profile applied{};
    SWP_TraceInfo info{};
};

}  // namespace vexo::test
