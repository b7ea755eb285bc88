// The stages of a hop that arrives as samples:
//
//   each frame         analyse, combine
//   each acquisition   flatten, stitch
//   each hop           detect, convert to dB
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "receive/swp/engine/frame_combiner.hpp"
#include "receive/swp/engine/frame_reader.hpp"
#include "receive/swp/engine/hop.hpp"
#include "receive/swp/engine/hop_trace.hpp"
#include "receive/swp/engine/sample_analyser.hpp"
#include "receive/swp/engine/stitcher.hpp"

namespace vexo {

class HostSpectrum {
public:
    HostSpectrum(const HopSetup& hops, const HostSetup& setup);

    // `frame` comes in as the first that was read for this hop, and goes out as the hop's last. After a loss,
    // the rest of the acquisition or the hop that it broke is passed over.
    [[nodiscard]] Status Measure(DeviceCore& core, FrameReader& reader, Frame& frame, HopTrace& trace);

private:
    Status CombineAcquisition(DeviceCore& core, FrameReader& reader, Frame& frame);
    bool FitsSetup(const Frame& frame) const;
    void AddFrame(const DeviceCore& core, const Frame& frame, const FrameCombining& rule,
                  std::uint32_t number);
    void Flatten(const DeviceCore& core, const PacketInfo& packet);
    Status Detect(const HopGeometry& geometry, const HopBlock& block, HopTrace& trace);

    HostSetup setup_;
    double hop_span_hz_;
    std::uint32_t sub_bands_;

    std::unique_ptr<SampleAnalyser> analyser_;
    FrameCombiner combiner_;
    Magnitudes acquisition_;
    Stitcher stitcher_;
    std::vector<std::uint32_t> detected_bins_;
};

// Corrects linear amplitudes for the IF response that a packet came through. Returns IfClampFlag bits.
std::uint32_t FlattenIfResponse(const DeviceCore& core, const PacketInfo& packet, double hop_span_hz,
                                double rbw_hz, std::span<const double> frequencies_hz,
                                std::span<float> trace);

}  // namespace vexo
