#include "receive/swp/engine/hop_engine.hpp"

#include "receive/swp/engine/instrument_spectrum.hpp"

namespace vexo {
namespace {

// Frames that the host has combined are one frame, number 0.
std::uint32_t FrameIndex(const PacketInfo& packet) {
    const bool every_frame =
        packet.hop.data_type == static_cast<std::uint16_t>(FrameDetectorCode::kEveryFrame);
    return packet.type == PacketType::kSpectrum || every_frame ? packet.hop.frame_index : 0;
}

}  // namespace

HopEngine::HopEngine(const HopSetup& setup)
    : setup_(setup),
      reader_(setup),
      trace_(setup.hop_points),
      grids_(setup.hop_points),
      correction_(setup),
      hold_(setup) {
    if (setup.host) host_spectrum_.emplace(setup, *setup.host);
}

Status HopEngine::SWP_AcquireHop(DeviceCore& core, Hop& hop) {
    Frame frame;
    if (const Status status = Measure(core, frame); status != RC_Ok) {
        // A wait for a trigger may time out without any loss.
        if (status != RC_PacketTimeout) reader_.NoteGap();
        return status;
    }
    const PacketInfo& packet = frame.info;
    const HopGeometry geometry(packet, core.traits.firmware, setup_.hop_span_hz);
    const auto refuse = [&] {
        reader_.NoteGap();
        return RC_PacketMismatch;
    };
    // Before the correction and the hold, which would keep such a level for later hops, and once more after
    // the correction, which a lying frequency or calibration can make infinite.
    if (!trace_.finite) return refuse();
    correction_.Apply(core, packet, geometry, trace_);
    if (!trace_.finite) return refuse();
    hold_.Apply(packet.hop.hop_index, trace_.levels_db);
    if (setup_.keep_descriptors) KeepDescriptor(packet, geometry);
    core.info = packet.device;
    core.state = packet.state;

    hop = {.index = packet.hop.hop_index,
           .frame_index = FrameIndex(packet),
           .frequencies_hz = trace_.on_even_grid ? grids_.Of(packet.hop.hop_index, geometry)
                                                 : std::span<const double>(trace_.frequencies_hz),
           .levels_dbm = trace_.levels_db,
           .aux = {.PeakIndex = trace_.peak.index, .PeakLevel = trace_.peak.level_db}};
    DescribePacket(packet, hop.aux);
    // The record says what the code says, whichever packet said it.
    const FrameReader::HopStatus status = reader_.TakeHopStatus();
    hop.status = status.status;
    if (status.status != RC_Ok) hop.aux.StatusWord = status.word;
    if (setup_.trace_mode == TraceMode_RawSamples) AttachRawSamples(core, frame, geometry, hop);
    return RC_Ok;
}

// Fills the trace with uncalibrated levels, and leaves the hop's last frame in `frame`.
Status HopEngine::Measure(DeviceCore& core, Frame& frame) {
    VEXO_TRY(reader_.Read(core, frame));
    if (frame.info.type != PacketType::kSpectrum) {
        return host_spectrum_ ? host_spectrum_->Measure(core, reader_, frame, trace_) : RC_PacketMismatch;
    }
    if (setup_.levels_only) return DecodeInstrumentLevels(frame, setup_.hop_points, trace_);
    const HopGeometry geometry(frame.info, core.traits.firmware, setup_.hop_span_hz);
    return DecodeInstrumentSpectrum(frame, geometry, trace_);
}

void HopEngine::KeepDescriptor(const PacketInfo& packet, const HopGeometry& geometry) {
    descriptors_.Row(packet.hop.hop_index).front() = geometry.StateOfHop(packet.state);
}

void HopEngine::AttachRawSamples(DeviceCore& core, const Frame& frame, const HopGeometry& geometry,
                                 Hop& hop) const {
    hop.raw_scale = SWP_ApplyRFCalibration(core, frame.info, geometry);
    if (frame.info.type == PacketType::kRawSamples && setup_.host) {
        hop.raw_samples = Chunk(frame.body, 0, setup_.host->FrameBytes(setup_.host->sample_format));
    }
}

}  // namespace vexo
