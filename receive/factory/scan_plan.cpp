/*
 * Computes the points of a scan, their frequencies and the hardware record that makes the
 * instrument run it, without touching a device. Each planner checks its parameters, lists evenly
 * spaced segments and adds its own fields to a common base record. Planned then adds up the points
 * and makes the plan. The segments and the record describe the same walk twice, once for the host
 * and once for the instrument, so a change to one needs its match in the other.
 */
#include "receive/factory/scan_plan.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "core/bus/packet.hpp"
#include "core/calibration/amplitude_tracking.hpp"
#include "core/device/profile_limits.hpp"

namespace vexo {
namespace {

constexpr std::uint32_t kCoarseBinsPerPoint = 20;

// Unlike the other modes, a scan inherits nothing from the record before it. It measures what the corrections
// are made from, so it bypasses them all.
RxHardwareConfig ScanRecord(AcquisitionKind kind, const CAL_ScanParams& params,
                            const RxFreqStrategy& strategy) {
    return {
        .output_kind = OutputKind::kSpectrum,
        .gain_state = params.RxGainState,
        .if_gain_row = params.IFGainRow,
        .if_gain_column = params.IFGainColumn,
        .correction_flags = kBypassAllCorrections,
        .acquisition_kind = kind,
        .aux_mode = 1,
        .trigger_option_b = 1,
        .ref_clock_millihertz = 10'000'000,  // in Hz for once: it is what the instruments expect of a scan
        .decimation = 1,
        .adc_clock_hz = strategy.AdcRateHz(),
    };
}

// The instrument walks through the bands by its own copy of the frequency strategy.
RxHardwareConfig BandScanRecord(AcquisitionKind kind, const CAL_ScanParams& params,
                                const RxFreqStrategy& strategy) {
    RxHardwareConfig record = ScanRecord(kind, params, strategy);
    record.factory_byte16 = params.RxByte16;
    record.factory_byte17 = params.RxByte17;
    record.factory_byte26 = params.RxByte26;
    // In a band scan these fields carry other things than their names say: center_freq holds the
    // step of the uncompensated bands, first_hop and last_hop hold band numbers, and hop_step
    // holds the step of the compensated bands.
    record.center_freq = params.BandStep;
    record.first_hop = params.FirstBand;
    record.last_hop = params.LastBand;
    record.hop_step = static_cast<std::uint64_t>(params.CompBandStep);
    return record;
}

// One packet for each scan point, with the peaks of one averaged spectrum.
void AskForSpectra(RxHardwareConfig& record, std::uint32_t bins, std::uint32_t bins_per_point,
                   std::uint16_t average_count) {
    // Bins left over make no point: 1,010 bins at 20 to a point give 50 points, and so 200 payload
    // bytes.
    const std::uint32_t points = bins / bins_per_point;
    record.bytes_per_read = kScanPacketSize;
    record.payload_bytes = points * sizeof(float);
    record.reads_per_hop = 1;
    record.Store(SweepSettings{
        .combining = {.averaging_mode = AveragingMode::kPower,
                      .frame_detector = FrameDetectorCode::kAveragingOnly,
                      .average_count = average_count,
                      .frame_count = 1,
                      .average_weight = 1},
        .hop_bins = bins,
        .bins_per_point = bins_per_point,
        .hop_points = points,
        .bin_detector = BinDetectorCode::kMaximum,
        .fft_size = kMaxInstrumentFftSize,
    });
}

// Guards the indexing of the band table. The order of the two is not compared: a last band below
// the first passes, and gives a plan of no segments and no points.
bool BandsExist(const CAL_ScanParams& params, const RxFreqStrategy& strategy) {
    const Range<std::int32_t> bands{0, strategy.band_count - 1};
    return bands.Contains(params.FirstBand) && bands.Contains(params.LastBand);
}

// The host is told the count in 32 bits, and sizes its arrays by it.
constexpr Range<std::int64_t> kCountable{0, std::numeric_limits<std::uint32_t>::max()};

std::optional<ScanSegment> SegmentOf(std::int64_t start_hz, std::int64_t stop_hz, std::int64_t step_hz) {
    std::int64_t width_hz = 0;
    // The step is tested first, so the division below never meets zero.
    if (step_hz <= 0 || __builtin_sub_overflow(stop_hz, start_hz, &width_hz)) return std::nullopt;
    // The stop is included only if a step lands on it: 100 to 1000 in steps of 400 has 900 / 400 =
    // 2 steps, and so points at 100, 500 and 900. Division truncates towards zero, so a stop at
    // least one step but less than two below the start gives -1 steps and an empty segment.
    const std::int64_t steps = width_hz / step_hz;
    // The upper limit leaves room for the one that is added, so a segment's count still fits 32
    // bits.
    if (steps < -1 || steps >= kCountable.max) return std::nullopt;
    return ScanSegment{start_hz, step_hz, steps + 1};
}

std::optional<ScanPlan> Planned(ScanKind kind, std::vector<ScanSegment> segments,
                                const RxHardwareConfig& record) {
    std::int64_t points = 0;
    for (const ScanSegment& segment : segments) points += segment.points;
    // Segments that fit one by one can still exceed 32 bits together, so the sum is kept in 64 and
    // checked before it is narrowed.
    if (!kCountable.Contains(points)) return std::nullopt;
    return ScanPlan{kind, std::move(segments), static_cast<std::uint32_t>(points), record};
}

}  // namespace

std::optional<ScanPlan> PlanIfScan(const CAL_ScanParams& params, const RxFreqStrategy& strategy) {
    constexpr std::array kKindOfMode{AcquisitionKind::kIfScan1, AcquisitionKind::kIfScan2,
                                     AcquisitionKind::kIfScan3};
    constexpr std::uint32_t kBins = kMaxInstrumentFftSize - 8;
    constexpr std::uint16_t kAverages = 20;
    constexpr std::uint8_t kFreeRunning = 2;
    // Modes count from 1, and this check keeps the table index below within its bounds.
    if (params.IFMode < 1 || params.IFMode > kKindOfMode.size()) return std::nullopt;

    const std::int64_t edge_hz = strategy.AdcRateHz() / 4;
    // The points share half the ADC rate. If the rate were 400 Hz and the points 100, the step
    // would be 2 Hz and the edge 100 Hz: the instrument would hop from -100 to 98, while the
    // host's segment would run from 0 to 198.
    const std::int64_t step_hz = strategy.AdcRateHz() / (2 * VEXO_CAL_IF_POINTS);
    RxHardwareConfig record = ScanRecord(kKindOfMode[params.IFMode - 1], params, strategy);
    record.factory_byte16 = 17;
    record.factory_byte17 = 0xFF;
    record.factory_byte26 = 0xFF;
    record.center_freq = params.ScanCenterFreq;
    record.first_hop = -edge_hz;
    record.last_hop = edge_hz - step_hz;
    record.hop_step = static_cast<std::uint64_t>(step_hz);
    record.trigger_code = kFreeRunning;
    record.acquisition_samples = kBins;
    AskForSpectra(record, kBins, kCoarseBinsPerPoint, kAverages);
    return Planned(ScanKind::kIfResponse, {{0, step_hz, VEXO_CAL_IF_POINTS}}, record);
}

std::optional<ScanPlan> PlanRfScan(const CAL_ScanParams& params, const RxFreqStrategy& strategy,
                                   const ReceiverTraits& receiver) {
    constexpr std::int64_t kWidestFineStepHz = 100'000;
    // The plain band step alone decides this, for compensated bands too.
    const bool fine = params.BandStep <= kWidestFineStepHz;
    // A higher gain row leaves fewer bins. With 1,000 trace points, row 9 gives 2 * (1000 / 10) =
    // 200 bins: 200 points if fine, but only 10 if coarse, which is too few for the 11 that the
    // reader searches, so that scan is refused.
    const std::uint32_t bins = 2 * (receiver.instrument_trace_points / (params.IFGainRow + 1U));
    const std::uint32_t bins_per_point = fine ? 1 : kCoarseBinsPerPoint;
    if (bins / bins_per_point < kRfSearchPoints || !BandsExist(params, strategy)) return std::nullopt;

    std::vector<ScanSegment> segments;
    // Segments go in by ascending band, and CAL_GetRFResponse writes out the frequencies in that
    // order, so it must match the order of the hops.
    for (std::int32_t index = params.FirstBand; index <= params.LastBand; ++index) {
        const RxBand& band = strategy.bands[index];
        const std::int64_t step_hz = band.Path().IsCompensated() ? params.CompBandStep : params.BandStep;
        const auto segment = SegmentOf(band.start_hz, band.stop_hz, step_hz);
        if (!segment) return std::nullopt;
        segments.push_back(*segment);
    }

    RxHardwareConfig record = BandScanRecord(AcquisitionKind::kRfScan, params, strategy);
    record.acquisition_samples = 2000;
    record.decimation = fine ? 64 : 8;
    AskForSpectra(record, bins, bins_per_point, params.RxWord142);
    return Planned(ScanKind::kRfResponse, std::move(segments), record);
}

std::optional<ScanPlan> PlanIqScan(const CAL_ScanParams& params, const RxFreqStrategy& strategy) {
    if (!BandsExist(params, strategy)) return std::nullopt;
    // Only the leading uncompensated bands are skipped. If bands 0 to 4 are asked for and 2 is the
    // first compensated one, a single segment runs from the start of band 2 to the stop of band 4.
    std::int32_t first = params.FirstBand;
    while (first <= params.LastBand && !strategy.bands[first].Path().IsCompensated()) ++first;

    std::vector<ScanSegment> segments;
    if (first <= params.LastBand) {
        const auto segment = SegmentOf(strategy.bands[first].start_hz,
                                       strategy.bands[params.LastBand].stop_hz, params.CompBandStep);
        if (!segment) return std::nullopt;
        segments.push_back(*segment);
    }

    RxHardwareConfig record = BandScanRecord(AcquisitionKind::kIqScan, params, strategy);
    record.output_kind = OutputKind::kRawSamples;
    // With no compensated band this is one past the last, to match the empty segment list. The
    // minimum matters when FirstBand was already further beyond LastBand.
    record.first_hop = std::min(first, params.LastBand + 1);
    record.acquisition_samples = VEXO_CAL_IQ_SAMPLES;
    // Reads are whole packets, so a sum of 20,000 bytes would become 32,768; payload_bytes counts
    // the samples alone.
    record.bytes_per_read = RoundUpToMultiple(kPacketOverheadBytes + kIqBlockBytes, kScanPacketSize);
    record.payload_bytes = kIqBlockBytes;
    // No spectrum is computed, so its settings go out as those of a device just opened.
    record.mode_settings = Device_InitHardwareConfigDefaults().mode_settings;
    return Planned(ScanKind::kIqImbalance, std::move(segments), record);
}

}  // namespace vexo
