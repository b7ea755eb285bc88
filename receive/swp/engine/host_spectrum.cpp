#include "receive/swp/engine/host_spectrum.hpp"

#include <algorithm>
#include <utility>

#include "core/calibration/if_correction.hpp"
#include "dsp/decibels.hpp"
#include "dsp/samples.hpp"
#include "receive/swp/engine/detectors.hpp"

namespace vexo {
namespace {

// A hop may be cut short by a loss, and the next by the end of a band. A third try has to succeed.
constexpr std::uint32_t kTries = 3;

// Frame indices wrap after this many.
constexpr std::uint32_t kFrameIndices = 65'536;

constexpr FrameCombining kSingleFrame{
    .frame_detector = FrameDetectorCode::kEveryFrame, .average_count = 1, .frame_count = 1};

FrameCombining CombiningOf(const HopBlock& block) {
    return {.averaging_mode = static_cast<AveragingMode>(block.averaging_mode),
            .frame_detector = static_cast<FrameDetectorCode>(block.data_type),
            .average_count = block.average_count,
            .frame_count = block.frame_count,
            .average_weight = block.average_weight};
}

std::uint32_t FramesOf(const FrameCombining& rule) {
    return std::uint32_t{rule.average_count} * rule.frame_count;
}

std::uint32_t FrameNumber(const HopBlock& block, std::uint32_t due) {
    return block.frame_index == due % kFrameIndices ? due : block.frame_index;
}

// The instrument sends its samples as integers: floats are only ever made on the host, and bytes read as
// them can be anything.
bool IsInstrumentFormat(std::uint32_t format) {
    return IsSampleFormat(format) && format != IQDataFormat_Float;
}

// The weight of a group's last frame is a part of a frame, which the group's mean is divided by along with
// the whole frames. Any other would give no mean.
bool HasUsableWeight(const FrameCombining& rule) {
    if (rule.averaging_mode != AveragingMode::kPower || rule.average_count <= 1) return true;
    return rule.average_weight > 0 && rule.average_weight <= 1;
}

// More frames than the index can count are believed only if they were asked for.
bool CanComplete(const DeviceCore& core, std::uint32_t frames) {
    return frames <= kFrameIndices || frames == FramesOf(core.rx_config.Load<SweepSettings>().combining);
}

}  // namespace

HostSpectrum::HostSpectrum(const HopSetup& hops, const HostSetup& setup)
    : setup_(setup),
      hop_span_hz_(hops.hop_span_hz),
      sub_bands_(SubBands(setup.bandwidth_divider)),
      analyser_(SampleAnalyser::For(setup)),
      stitcher_(sub_bands_),
      detected_bins_(hops.hop_points) {}

Status HostSpectrum::Measure(DeviceCore& core, FrameReader& reader, Frame& frame, HopTrace& trace) {
    for (std::uint32_t acquisitions = 1;; ++acquisitions) {
        VEXO_TRY(CombineAcquisition(core, reader, frame));
        Flatten(core, frame.info);
        if (stitcher_.SWP_StitchOverlap(acquisition_)) break;
        if (acquisitions == kTries * sub_bands_) return RC_PacketMismatch;
        VEXO_TRY(reader.Read(core, frame));
    }
    // A fine step keeps no minima, so its points are single even where the packets announce pairs.
    if (setup_.fine_step && CombiningOf(frame.info.hop).frame_detector == FrameDetectorCode::kMaxMinPair) {
        frame.info.hop.data_type = static_cast<std::uint16_t>(FrameDetectorCode::kMaximum);
    }
    return Detect(HopGeometry(frame.info, core.traits.firmware, hop_span_hz_), frame.info.hop, trace);
}

Status HostSpectrum::CombineAcquisition(DeviceCore& core, FrameReader& reader, Frame& frame) {
    // A fine step combines within its one frame.
    const FrameCombining announced = CombiningOf(frame.info.hop);
    const bool single = setup_.fine_step || announced.frame_detector == FrameDetectorCode::kEveryFrame;
    const FrameCombining rule = single ? kSingleFrame : announced;
    const std::uint32_t frames = FramesOf(rule);
    if (!CanComplete(core, frames) || !HasUsableWeight(rule)) return RC_PacketMismatch;

    std::uint32_t due = 0;
    std::uint32_t hop = frame.info.hop.hop_index;
    std::uint32_t breaks = 0;
    bool passing_over = false;
    combiner_.Restart();
    while (true) {
        const HopBlock& block = frame.info.hop;
        const std::uint32_t number = single ? 0 : FrameNumber(block, due);
        if (!FitsSetup(frame) || number >= frames || FramesOf(CombiningOf(block)) != FramesOf(announced)) {
            return RC_PacketMismatch;
        }

        const bool broken = frame.follows_gap || number < due || (number > due && block.hop_index != hop);
        if (broken) {
            if (++breaks > kTries) return RC_PacketMismatch;
            combiner_.Restart();
            passing_over = number != 0;
        }
        if (broken || frame.opens_run) stitcher_.Restart();
        if (!passing_over) AddFrame(core, frame, rule, number);

        hop = block.hop_index;
        due = (number + 1) % frames;
        if (due == 0 && !std::exchange(passing_over, false)) return RC_Ok;
        if (const Status status = reader.Read(core, frame); status != RC_Ok) {
            reader.NoteGap();
            return status;
        }
    }
}

bool HostSpectrum::FitsSetup(const Frame& frame) const {
    const HopBlock& block = frame.info.hop;
    return frame.info.type == PacketType::kRawSamples && block.bins == setup_.hop_bins &&
           SubBands(block.bandwidth_divider) == sub_bands_ && IsInstrumentFormat(block.sample_format) &&
           frame.body.size() >= setup_.FrameBytes(block.sample_format);
}

void HostSpectrum::AddFrame(const DeviceCore& core, const Frame& frame, const FrameCombining& rule,
                            std::uint32_t number) {
    const HopGeometry geometry(frame.info, core.traits.firmware, hop_span_hz_);
    const std::uint32_t format = frame.info.hop.sample_format;
    const std::span magnitudes = analyser_->Analyse({.samples = frame.body.first(setup_.FrameBytes(format)),
                                                     .format = format,
                                                     .centre_hz = geometry.centre_hz,
                                                     .span_hz = geometry.span_hz * sub_bands_});
    combiner_.SWP_ApplyTraceDetect(rule, number, magnitudes, acquisition_);
}

void HostSpectrum::Flatten(const DeviceCore& core, const PacketInfo& packet) {
    if (PathWord(packet.state).IsDirect() || core.amplitude.BypassesIfFlatness()) return;
    for (const std::span magnitudes : {std::span(acquisition_.values), std::span(acquisition_.minima)}) {
        FlattenIfResponse(core, packet, hop_span_hz_, setup_.rbw_hz, analyser_->FrequenciesHz(), magnitudes);
    }
}

Status HostSpectrum::Detect(const HopGeometry& geometry, const HopBlock& block, HopTrace& trace) {
    const Magnitudes& lowest = stitcher_.Lowest();
    if (block.value_count != trace.levels_db.size() ||
        lowest.HasMinima() != (geometry.entries_per_point == 2)) {
        return RC_PacketMismatch;
    }
    VEXO_TRY(SWP_ApplySweepDetector(setup_.sweep_detector, lowest, geometry.bins, block.bins_per_point,
                                    {trace.levels_db, detected_bins_}));

    trace.on_even_grid = block.index_mode == 0;
    if (!trace.on_even_grid) {
        // The axis is that of the first acquisition to cover the hop, which had it at its upper end.
        const std::span axis_hz = analyser_->FrequenciesHz().last(geometry.bins);
        std::ranges::transform(detected_bins_, trace.frequencies_hz.begin(),
                               [axis_hz](std::uint32_t bin) { return axis_hz[bin]; });
    }

    // The detector floors what it delivers, so only a value that is no magnitude is unusual here.
    trace.finite = AmplitudesToDecibelsRefusingUnusual(trace.levels_db, analyser_->LevelOffsetDb());
    trace.peak = FindPeak(trace.levels_db);
    trace.pending_offset_db = 0;
    return RC_Ok;
}

std::uint32_t FlattenIfResponse(const DeviceCore& core, const PacketInfo& packet, double hop_span_hz,
                                double rbw_hz, std::span<const double> frequencies_hz,
                                std::span<float> trace) {
    const IfHop hop{.state = packet.state,
                    .centre_hz = HopGeometry(packet, core.traits.firmware, hop_span_hz).centre_hz,
                    .rbw_hz = rbw_hz,
                    .offsets_decimated_if = core.traits.receiver.offsets_decimated_if};
    return DSP_IFCalibration(core.calibration, hop, frequencies_hz, trace);
}

}  // namespace vexo
