#include "receive/rta/profile.hpp"

#include "dsp/window.hpp"
#include "receive/common/frame_combining.hpp"
#include "receive/stream/profile.hpp"
#include "receive/stream/record.hpp"

namespace vexo {
namespace {

constexpr std::uint32_t kLargestFftMode = 1;  // of RBWMode

// Of FrameCountMode. Those below them stand for fixed counts.
constexpr std::int32_t kCountEntered = 6;
constexpr std::int32_t kCountFromTime = 7;

// Of TraceDetector.
constexpr std::int32_t kPairDetector = 0;
constexpr std::int32_t kMaximumDetector = 2;
constexpr std::int32_t kNoDetector = 5;

// The instrument sends whole 32-bit words of level codes.
constexpr std::uint32_t kCodesPerWord = 4;

std::uint32_t NearestPowerOfTwo(double value) {
    return 1U << Nearest<std::uint8_t>(std::log2(value));
}

void PlanFft(const DeviceCore& core, RTA_Profile& profile, RealTimeSettings& settings) {
    const double rbw_times_size_hz =
        static_cast<double>(core.HalfAdcRateHz()) * WindowWidthBins(profile.Window) / profile.Decimation;
    const Range rbw_hz{rbw_times_size_hz / kMaxInstrumentFftSize, rbw_times_size_hz / kMinInstrumentFftSize};
    const std::uint32_t divisor =
        profile.RBWMode == kLargestFftMode ? 1 : NearestPowerOfTwo(rbw_hz.Clamp(profile.RBW) / rbw_hz.min);

    const bool narrow = core.traits.receiver.narrow_real_time_span && profile.Decimation == 2;
    const std::uint32_t most_valid_bins = narrow ? 1536 : 1664;
    profile.RBW = divisor * rbw_hz.min;
    settings.window = static_cast<std::uint8_t>(profile.Window);
    settings.fft_size = kMaxInstrumentFftSize / divisor;
    settings.valid_bins = most_valid_bins / divisor;
}

// Returns the points of a line.
std::uint32_t PlanTraceDetector(RTA_Profile& profile, RealTimeSettings& settings) {
    using enum BinDetectorCode;
    constexpr std::array kCodes{kPeakSamplePair, kSample, kMaximum, kMinimum, kRms, kMaximum};
    if (profile.TraceDetectorEnable == 0) profile.TraceDetector = kMaximumDetector;
    if (profile.TraceDetector == kNoDetector) profile.TraceRatio = 1;

    const std::uint32_t outputs = profile.TraceDetector == kPairDetector ? 2 : 1;
    const Range ratios{outputs, settings.fft_size / kMinInstrumentFftSize * outputs};
    profile.TraceRatio = NearestPowerOfTwo(ratios.Clamp(profile.TraceRatio));
    settings.bin_detector = kCodes.at(profile.TraceDetector);
    settings.bins_per_point = profile.TraceRatio;
    return settings.valid_bins / profile.TraceRatio * outputs;
}

std::uint16_t FrameCount(const RTA_Profile& profile, const FrameCombining& averaging, double fft_time_s) {
    if (const auto fixed = FixedFrameCount(profile.FrameCountMode)) return *fixed;
    double count = profile.FrameCountParam;
    if (profile.FrameCountMode != kCountEntered) {
        const bool averages = profile.FrameDetector != FrameDetector_StrongestFrame;
        count /= averages ? fft_time_s * EffectiveAverageCount(averaging) : fft_time_s;
    }
    return Truncate<std::uint16_t>(std::max(1.0, count));
}

FrameCombining PlanCombining(RTA_Profile& profile, double fft_time_s) {
    profile.VBW = VideoBandwidth(profile.VBWMode, profile.RBW, profile.VBW, 0);
    const FrameCombining averaging = VideoAveraging(profile.RBW, profile.VBW);
    return WithFrameDetector(averaging, profile.FrameDetector, FrameCount(profile, averaging, fft_time_s));
}

// Slow streams get shorter reads, so that packets keep coming.
std::uint32_t BytesPerRead(std::uint32_t decimation) {
    constexpr std::uint32_t kDecimationOfShortestRead = 1024;
    return kRtaPacketSize * std::clamp(kDecimationOfShortestRead / decimation, 1U, 16U);
}

// Cuts the stream of lines into frames and packets. `line_samples` are decimated ones.
void PlanPackets(double sample_rate_hz, std::uint64_t line_samples, RTA_Profile& profile,
                 RxHardwareConfig& record, RTA_FrameInfo& info) {
    const std::uint32_t points = info.PointsPerLine;
    record.bytes_per_read = BytesPerRead(profile.Decimation);
    const std::uint32_t fitting_lines = (record.bytes_per_read - kPacketOverheadBytes) / points;
    info.LinesPerPacket = std::max(1U, fitting_lines - fitting_lines % kCodesPerWord);

    if (profile.TriggerMode == TriggerMode_Continuous) {
        info.PacketsPerFrame = 1;
        record.acquisition_samples = points * info.LinesPerPacket;
    } else {
        const double line_time_s = static_cast<double>(profile.Decimation * line_samples) / sample_rate_hz;
        auto lines = std::max<std::uint64_t>(1, Nearest<std::uint64_t>(profile.FrameTime / line_time_s));
        while (points * lines % kCodesPerWord != 0) ++lines;
        record.acquisition_samples = line_samples * lines;
        profile.FrameTime =
            static_cast<double>(profile.Decimation * record.acquisition_samples) / sample_rate_hz;
        info.PacketsPerFrame = static_cast<std::uint32_t>(DivideRoundingUp(lines, info.LinesPerPacket));
        if (info.PacketsPerFrame == 1) info.LinesPerPacket = static_cast<std::uint32_t>(lines);
    }
    record.payload_bytes = info.BytesPerPacket = points * info.LinesPerPacket;
}

void DescribeFrames(std::int64_t sample_rate_hz, const RTA_Profile& profile, const RealTimeSettings& settings,
                    RTA_FrameInfo& info) {
    const std::int64_t decimated_rate_hz = sample_rate_hz / profile.Decimation;
    const double valid_share = static_cast<double>(settings.valid_bins) / settings.fft_size;
    const double half_span_hz = static_cast<double>(decimated_rate_hz) * valid_share / 2;
    info.StartFreq = profile.CenterFreq - half_span_hz;
    info.StopFreq = profile.CenterFreq + half_span_hz;

    const double ffts =
        static_cast<double>(settings.combining.average_count) * settings.combining.frame_count;
    info.SamplesPerLine = ffts * settings.fft_size * profile.Decimation;
    info.LineTimeUnit = ffts * profile.Decimation / static_cast<double>(sample_rate_hz);
    info.PacketTime = info.SamplesPerLine * info.LinesPerPacket / static_cast<double>(sample_rate_hz);
    info.FFTSize = settings.fft_size;
    info.BitmapLevels = kLevelCodes;
    info.BinsPerPacket = settings.fft_size * info.LinesPerPacket;
    info.SpectraPerPacket = info.LinesPerPacket;
}

}  // namespace

void RTA_ProfileDeInit(const DeviceCore& core, RTA_Profile& profile) {
    SetStreamDefaults(core, profile);
    profile.RBW = 100e3;
    profile.VBW = 1e6;
    profile.RBWMode = kLargestFftMode;
    profile.VBWMode = VBWMode_Tenfold;
    profile.Window = WindowType_BlackmanNuttall;
    profile.FrameCountMode = 2;
    profile.FrameDetector = FrameDetector_Maximum;
    profile.TraceRatio = 1;
    profile.TraceDetector = kMaximumDetector;
    profile.FrameTime = 1;
}

void RTA_ClampProfile(const DeviceCore& core, RTA_Profile& profile) {
    constexpr Range kBandwidthHz{1.0, 10e6};
    // The packets of the longest frame can still be counted in 32 bits.
    constexpr Range kFrameTimeS{2.56e-7, 1e6};
    ClampStreamFields(profile, core.limits);
    profile.RBW = kBandwidthHz.Clamp(profile.RBW);
    profile.VBW = kBandwidthHz.Clamp(profile.VBW);
    profile.FrameCountParam = Range{0.0, 0.1}.Clamp(profile.FrameCountParam);
    profile.FrameTime = kFrameTimeS.Clamp(profile.FrameTime);
    ClampUnsignedSelector(profile.RBWMode, {0, kLargestFftMode});
    ClampUnsignedSelector(profile.VBWMode, {VBWMode_Manual, VBWMode_Tenfold});
    ClampUnsignedSelector(profile.Window, {WindowType_FlatTop, WindowType_BlackmanNuttall});
    ClampSelector(profile.FrameCountMode, {0, kCountFromTime});
    ClampUnsignedSelector(profile.FrameDetector, {FrameDetector_Last, FrameDetector_PowerAverage});
    ClampUnsignedSelector(profile.TraceDetectorEnable, {0, 1});
    ClampSelector(profile.TraceDetector, {kPairDetector, kNoDetector});
}

Status RTA_BuildHardwareConfig(const DeviceCore& core, RTA_Profile& profile, RxHardwareConfig& record,
                               RTA_FrameInfo& info) {
    const ReceiverCalibration& calibration = core.calibration;
    VEXO_TRY(WriteStreamFields(calibration, OutputKind::kRealTimeSpectrum, profile, record, info.GainCode));
    record.adc_clock_hz = core.AdcRateHz();
    record.correction_flags = IfTableFlags(calibration.ifa);
    record.dwell_us = 0;

    const auto sample_rate_hz = static_cast<double>(core.HalfAdcRateHz());
    auto settings = record.Load<RealTimeSettings>();
    PlanFft(core, profile, settings);
    info.PointsPerLine = PlanTraceDetector(profile, settings);
    info.FFTTime = settings.fft_size * profile.Decimation / sample_rate_hz;
    settings.combining = PlanCombining(profile, info.FFTTime);
    settings.correction = IqCorrectionOf(calibration, profile);
    settings.if_configuration = calibration.ifa.config_word;
    record.Store(settings);

    const std::uint64_t line_samples =
        std::uint64_t{settings.fft_size} * settings.combining.average_count * settings.combining.frame_count;
    PlanPackets(sample_rate_hz, line_samples, profile, record, info);
    DescribeFrames(core.HalfAdcRateHz(), profile, settings, info);
    WriteTriggerTiming(core.TickSeconds(), profile, record);
    return RC_Ok;
}

}  // namespace vexo
