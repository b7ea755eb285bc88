#pragma once

#include <optional>

#include "receive/swp/engine/frame_reader.hpp"
#include "receive/swp/engine/hop.hpp"
#include "receive/swp/engine/hop_table.hpp"
#include "receive/swp/engine/hop_trace.hpp"
#include "receive/swp/engine/host_spectrum.hpp"
#include "receive/swp/engine/level_correction.hpp"
#include "receive/swp/engine/trace_hold.hpp"

namespace vexo {

// The instrument's state during a hop, with the hop's own tuning as its frequency.
using HopDescriptor = DeviceState;

// Turns the packets of a sweep or a scan into hops, in the stages read, measure, correct and hold. One engine
// serves one configuration, and follows the calibration bypass in `core.amplitude`. Once it has been through
// all hops it allocates nothing.
class HopEngine {
public:
    explicit HopEngine(const HopSetup& setup);

    // RC_Ok if it delivers a hop, whatever `hop.status` then says of the data. Otherwise the link's code, or
    // RC_PacketMismatch for packets that do not fit the setup or never add up to a hop.
    [[nodiscard]] Status SWP_AcquireHop(DeviceCore& core, Hop& hop);

    // The link has discarded hops since the last one.
    bool Interrupted(const Bus& bus) const { return reader_.Interrupted(bus); }

    void ResetHold() { hold_.Reset(); }

    const HopSetup& Setup() const { return setup_; }
    const LevelCorrection& Correction() const { return correction_; }

    // Zeros unless the setup keeps descriptors and the hop has been read.
    const HopDescriptor& Descriptor(std::size_t hop) const { return descriptors_[hop]; }

private:
    Status Measure(DeviceCore& core, Frame& frame);
    void KeepDescriptor(const PacketInfo& packet, const HopGeometry& geometry);
    void AttachRawSamples(DeviceCore& core, const Frame& frame, const HopGeometry& geometry, Hop& hop) const;

    HopSetup setup_;
    FrameReader reader_;
    std::optional<HostSpectrum> host_spectrum_;
    HopTrace trace_;
    EvenGrids grids_;
    LevelCorrection correction_;
    TraceHold hold_;
    HopTable<HopDescriptor> descriptors_{1};
};

}  // namespace vexo
