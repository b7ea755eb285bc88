/*
 * Configures the simulated device for a profile and returns the calls to try on it afterwards, as
 * closures that each take one number. Configure picks an overload of Configurer, which runs the
 * library's configuration and turns the sizes it reports into closures with buffers to match.
 * Combinations that would take too long give fewer calls or none. Most readers mark their outputs
 * first, and ExpectWritten then looks for values left unwritten or not finite. The closures keep
 * the slot and the sizes of the configuration that made them, so the slot has to outlive them.
 */
#include "fuzz/harness/modes.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string>

#include "dsp/samples.hpp"
#include "fuzz/harness/array.hpp"
#include "fuzz/harness/target.hpp"
#include "support/numeric.hpp"

namespace vexo::fuzz {
namespace {

using Slot = DeviceObject**;
using Calls = std::vector<Call>;

// The most samples or points that a call may keep the simulator and the library busy with.
constexpr double kMostWork = 1 << 16;

using Index = Array<std::uint32_t>;
using Aux = Array<MeasAuxInfo>;
using Trigger = Array<TriggerInfo>;

// An over-range result still delivers its values, so its outputs are checked just as those of
// RC_Ok are. Any other status frees the call from writing anything.
bool HasData(std::int32_t status) {
    return status == RC_Ok || status == RC_OverRange;
}

// A reader that returns with data has to have written each value that it delivers, and a measurement is
// finite. So every output that can be told apart begins as a NaN with a payload that no arithmetic makes:
// one that is still there was left alone.
template <typename T>
using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;

template <typename T>
constexpr Bits<T> kUnwritten = sizeof(T) == 4 ? 0x7fc0'5eedU : 0x7ff8'0000'0000'5eedU;

template <typename T>
requires std::is_floating_point_v<T> std::vector<T> Unwritten(std::size_t size) {
    return std::vector<T>(size, std::bit_cast<T>(kUnwritten<T>));
}

template <typename T>
bool IsUnwritten(T value) {
    // The bits are compared because a NaN is unequal to everything, itself included.
    return std::bit_cast<Bits<T>>(value) == kUnwritten<T>;
}

// The marker is a NaN as well, so this one test catches both a value left alone and a bad result.
// IsUnwritten then only chooses the wording of the message.
bool IsMeasured(auto value) {
    return std::isfinite(value);
}

// Ends the program, naming the call, unless each of the outputs is all written and measured.
template <typename... Outputs>
void ExpectWritten(std::int32_t status, std::string_view call, const Outputs&... outputs) {
    if (!HasData(status)) return;
    int number = 0;
    // Outputs are numbered from 1 in the order they are passed, and values from 0. So "value 3 of
    // 8 in output 2" is the fourth element of the second output. An output of no elements passes.
    const auto check = [&](auto values) {
        ++number;
        const auto bad = std::ranges::find_if_not(values, [](auto value) { return IsMeasured(value); });
        if (bad == values.end()) return;
        Expect(false, std::string(call) + " returned " + std::to_string(status) + " with value " +
                          std::to_string(bad - values.begin()) + " of " + std::to_string(values.size()) +
                          " in output " + std::to_string(number) +
                          (IsUnwritten(*bad) ? " left unwritten" : " of " + std::to_string(*bad)));
    };
    (check(std::span(outputs)), ...);
}

// For an integer output that has a range: it starts beyond every range.
constexpr std::uint32_t kNoIndex = 0xffff'ffff;

// This is the host's load for one hop. 4096 samples and 1024 points over 10 frames make 51200,
// which is within kMostWork, while 13 frames make 66560, which is not. With DeviceFFT set, one
// frame is counted whatever FrameCount says.
double HopWork(const SWP_TraceInfo& info) {
    const double frames_sent = info.DeviceFFT != 0 ? 1 : info.FrameCount;
    return static_cast<double>(info.FrameSamples + info.HopPoints) * frames_sent;
}

// In fine steps, the samples go through a filter for each point.
bool FiltersTooMuch(const SWP_Profile& applied, const SWP_TraceInfo& info) {
    // With 4096 samples, 16 points come to exactly 65536 and are let through, while 17 are too
    // many. The applied profile is needed here, since the library may have settled on another
    // policy than the one asked for.
    const double work = static_cast<double>(info.FrameSamples) * info.TotalPoints;
    return applied.PointsPolicy == PointsPolicy_FineStep && work > kMostWork;
}

void ExpectHopIndex(std::int32_t status, std::string_view call, std::uint32_t index,
                    const SWP_TraceInfo& info) {
    // An index that the call left at kNoIndex fails here too, because the largest 32-bit value is
    // below no count.
    Expect(!HasData(status) || index < info.HopCount, std::string(call) + " returned a hop beyond the sweep");
}

// There are two gates. A hop that is too heavy gives no calls at all, and a sweep that is too
// heavy gives only the calls that work on a hop or less. With a hop work of 5000, 13 hops make
// 65000 and get the full-trace calls too, while 14 make 70000 and do not.
Calls CallsOf(Slot slot, const SWP_TraceInfo& info) {
    const std::size_t hop = info.HopPoints;
    const std::size_t all = info.TotalPoints;
    if (HopWork(info) > kMostWork) return {};

    Calls calls{
        [=](double) {
            // The buffers are made anew in each call, so a value from an earlier read cannot hide
            // one that this read left out.
            auto frequencies = Unwritten<double>(hop);
            auto levels = Unwritten<float>(hop);
            std::uint32_t index = kNoIndex;
            const std::int32_t status =
                SWP_GetPartialSweep(slot, frequencies.data(), levels.data(), &index, Index(), Aux());
            ExpectWritten(status, "SWP_GetPartialSweep", frequencies, levels);
            ExpectHopIndex(status, "SWP_GetPartialSweep", index, info);
        },
        [=](double) {
            auto frequencies = Unwritten<double>(hop);
            auto levels = Unwritten<float>(hop);
            // The samples get room for one whole frame but no check of their content.
            std::vector<std::uint8_t> samples(info.FrameSamples * BytesPerIqPair(info.SampleFormat));
            SWP_PartialRecord record{frequencies.data(), levels.data(), kNoIndex, 0, samples.data()};
            const std::int32_t status = SWP_GetPartialSweep_PM1(slot, &record);
            ExpectWritten(status, "SWP_GetPartialSweep_PM1", frequencies, levels);
            ExpectHopIndex(status, "SWP_GetPartialSweep_PM1", record.HopIndex, info);
        },
        [=](double) { SWP_ResetTraceHold(slot); },
        [=](double frequency) { SWP_GetDebugInfo(slot, frequency, Array<SWP_DebugInfo>()); },
        [=](double frequency) { DSP_IFCalibration(slot, &frequency, Floats(), 1); },
    };
    if (HopWork(info) * info.HopCount > kMostWork) return calls;

    calls.push_back([=](double) {
        auto frequencies = Unwritten<double>(all);
        auto levels = Unwritten<float>(all);
        const std::int32_t status = SWP_GetFullSweep(slot, frequencies.data(), levels.data(), Aux());
        ExpectWritten(status, "SWP_GetFullSweep", frequencies, levels);
    });
    // The host keeps this trace from call to call. The first hop that it reads fills in the rest.
    struct Trace {
        std::vector<double> frequencies;
        std::vector<float> levels;
    };
    // The trace is held by pointer because a lambda that is not mutable cannot write to what it
    // captured by value, and so that copies of the call share one trace. It is marked only once,
    // here, so later reads start from the values of earlier ones.
    const auto kept = std::make_shared<Trace>(Trace{Unwritten<double>(all), Unwritten<float>(all)});
    calls.push_back([=](double) {
        std::uint32_t index = kNoIndex;
        const std::int32_t status = SWP_GetPartialUpdatedFullSweep(
            slot, kept->frequencies.data(), kept->levels.data(), &index, Index(), Aux());
        // The whole trace is checked after every hop, not just the part that belongs to the
        // returned index.
        ExpectWritten(status, "SWP_GetPartialUpdatedFullSweep", kept->frequencies, kept->levels);
        ExpectHopIndex(status, "SWP_GetPartialUpdatedFullSweep", index, info);
    });
    calls.push_back([=](double) {
        auto frequencies = Unwritten<double>(all);
        auto corrections = Unwritten<float>(all);
        // A single value is held in a vector of one so that ExpectWritten can view it as a span
        // like the rest.
        auto temperature = Unwritten<float>(1);
        const std::int32_t status = SWP_GetAmplitudeCalibrationTrace(slot, frequencies.data(),
                                                                     corrections.data(), temperature.data());
        ExpectWritten(status, "SWP_GetAmplitudeCalibrationTrace", frequencies, corrections, temperature);
    });
    return calls;
}

Calls CallsOf(Slot slot, const IQS_StreamInfo& info) {
    return {
        [=](double) { IQS_GetIQStream_Data(slot, Array<std::uint8_t>(info.BytesPerPacket)); },
        // Any value of a sample is possible, so only their scale can show that a block was not delivered.
        [=](double) {
            void* samples = nullptr;
            auto scale = Unwritten<float>(1);
            const std::int32_t status = IQS_GetIQStream(slot, &samples, scale.data(), Trigger(), Aux());
            ExpectWritten(status, "IQS_GetIQStream", scale);
            if (HasData(status)) Use(samples, info.BytesPerPacket);
        },
        [=](double) {
            IQStream stream{};
            stream.SampleScale = Unwritten<float>(1)[0];
            const std::int32_t status = IQS_GetIQStream_PM1(slot, &stream);
            ExpectWritten(status, "IQS_GetIQStream_PM1", std::array{stream.SampleScale});
            // This is stricter than HasData: after RC_OverRange the scale is checked, but the
            // block itself is not used.
            if (status != RC_Ok) return;
            // The block's length is worked out in two ways, from the byte count and from the
            // samples times the size of a pair, so that both figures in the returned structure are
            // put to use.
            Use(stream.IQSampleData, stream.StreamInfo.BytesPerPacket);
            Use(stream.IQSampleData,
                stream.StreamInfo.SamplesPerPacket * BytesPerIqPair(stream.Profile.DataFormat));
        },
        [=](double interval) { Device_CalibrateRefClock(slot, 0, interval, 2, 0, Doubles()); },
    };
}

Calls CallsOf(Slot slot, const DET_Info& info) {
    // The last read of a counted acquisition brings only what is left of it.
    const std::size_t full = info.PointsPerPacket;
    // With 100 points to a packet, 250 in total and 3 packets, 200 come before the last read and
    // 50 are left for it. A PacketCount of 0 takes nothing off, and the test for 0 keeps the
    // subtraction from wrapping round.
    const std::uint64_t before_last = info.PacketCount == 0 ? 0 : (info.PacketCount - 1) * full;
    // When the total does not go beyond the earlier packets, there is no short read to allow for,
    // and every read has to fill the whole packet.
    const std::size_t last =
        info.TotalPoints > before_last ? std::min<std::uint64_t>(info.TotalPoints - before_last, full) : full;
    return {[=](double) {
        auto points = Unwritten<float>(full);
        auto scale = Unwritten<float>(1);
        const std::int32_t status = DET_GetPowerStream(slot, points.data(), scale.data(), Trigger(), Aux());
        // A final point that still holds the mark is the sign of a short read. In the example of
        // 50 left out of 100, points 0 to 49 must then be written. If the last read is a full one,
        // both lengths are the same and the gap is reported. The test for 0 comes first because
        // back() needs an element.
        const bool short_read = full != 0 && IsUnwritten(points.back());
        const std::span delivered(points.data(), short_read ? last : full);
        ExpectWritten(status, "DET_GetPowerStream", delivered, scale);
    }};
}

// Any code is a level, so a spectrum cannot show that it was delivered. But the bitmap, which starts clear,
// has to count the lines of one read, and those that the spectrum holds.
void ExpectCounted(std::int32_t status, const std::vector<std::uint8_t>& spectrum,
                   const std::vector<std::uint16_t>& bitmap, const RTA_FrameInfo& info) {
    const std::size_t width = info.PointsPerLine;
    if (!HasData(status) || width == 0) return;
    std::size_t lines = 0;
    // One column is enough to count the lines, since each line adds one point to every column. If
    // three lines begin with the codes 7, 7 and 9, the first column holds 2 at level 7 and 1 at
    // level 9, which makes 3.
    for (std::size_t code = 0; code < info.BitmapLevels; ++code) lines += bitmap[code * width];
    // This also bounds the loop below, which goes through as many lines as the bitmap claims.
    Expect(lines != 0 && lines <= info.LinesPerPacket,
           "RTA_GetRealTimeSpectrum counted other than its lines");
    std::vector<std::uint16_t> counted(bitmap.size());
    for (std::size_t point = 0; point < lines * width; ++point) {
        // The code is checked before it is used as a row, because one beyond the levels would
        // index past the end of the counts.
        Expect(spectrum[point] < info.BitmapLevels,
               "RTA_GetRealTimeSpectrum returned a code beyond the bitmap");
        // Rows are levels and columns are positions in a line. With lines of 100 points, point 250
        // is in column 50, and a code of 7 adds one to element 750.
        ++counted[spectrum[point] * width + point % width];
    }
    // Comparing the whole bitmap also finds a count that has the right sum but sits at the wrong
    // level or in the wrong column.
    Expect(counted == bitmap, "RTA_GetRealTimeSpectrum returned a bitmap of another spectrum");
}

RTA_PlotInfo UnwrittenPlot() {
    const float unwritten = Unwritten<float>(1)[0];
    return {unwritten, unwritten, 0};
}

Calls CallsOf(Slot slot, const RTA_FrameInfo& info) {
    using Codes = std::vector<std::uint8_t>;
    return {
        [=](double) {
            Codes spectrum(info.BytesPerPacket);
            // It has one row for each level and starts at zero, so all that ExpectCounted adds up
            // was put there by this call.
            std::vector<std::uint16_t> bitmap(info.BitmapLevels * info.PointsPerLine);
            RTA_PlotInfo plot = UnwrittenPlot();
            const std::int32_t status =
                RTA_GetRealTimeSpectrum(slot, spectrum.data(), bitmap.data(), &plot, Trigger(), Aux());
            ExpectWritten(status, "RTA_GetRealTimeSpectrum", std::array{plot.LevelStep, plot.LevelOffset});
            ExpectCounted(status, spectrum, bitmap, info);
        },
        [=](double) {
            Codes spectrum(info.BytesPerPacket);
            RTA_PlotInfo plot = UnwrittenPlot();
            const std::int32_t status =
                RTA_GetRealTimeSpectrum_Raw(slot, spectrum.data(), &plot, Trigger(), Aux());
            ExpectWritten(status, "RTA_GetRealTimeSpectrum_Raw",
                          std::array{plot.LevelStep, plot.LevelOffset});
        },
        [=](double corner_hz) {
            // Nothing keeps the middle corner between the two ends, so the mask can also be given
            // with its frequencies out of order.
            const std::array frequencies{info.StartFreq, corner_hz, info.StopFreq};
            const std::array levels{-30.0F, -60.0F, 0.0F};
            RTA_SpectrumMaskTrigger_SetMask(slot, 3, frequencies.data(), levels.data(), Doubles(info.FFTSize),
                                            Floats(info.FFTSize));
            RTA_SpectrumMaskTrigger_Run(slot);
        },
    };
}

Calls CallsOf(Slot slot, const VNA_Info& info) {
    const auto samples = static_cast<std::size_t>(info.SamplesPerPoint);
    const auto points = static_cast<std::size_t>(info.Points);
    // The product of samples and points stands for a full sweep, but going over the limit takes
    // away the other calls as well, calibration included. 256 samples at 256 points just pass, and
    // 257 points do not.
    if (static_cast<double>(samples * points) > kMostWork) return {};
    // The readers start the index at -1, so one that was left alone fails the lower bound.
    const auto expect_point = [=](std::int32_t status, std::string_view call, std::int32_t index) {
        Expect(!HasData(status) || (index >= 0 && index < info.Points),
               std::string(call) + " returned a point beyond the sweep");
    };
    return {
        [=](double) {
            auto i1 = Unwritten<double>(samples);
            auto q1 = Unwritten<double>(samples);
            auto i2 = Unwritten<double>(samples);
            auto q2 = Unwritten<double>(samples);
            std::int32_t index = -1;
            const std::int32_t status =
                VNA_GetIQStream(slot, i1.data(), q1.data(), i2.data(), q2.data(), 0, &index);
            ExpectWritten(status, "VNA_GetIQStream", i1, q1, i2, q2);
            expect_point(status, "VNA_GetIQStream", index);
        },
        [=](double) {
            // One vector serves three separate outputs, so the value number in a failure message,
            // 0 to 2, tells which pointer was meant.
            auto point = Unwritten<double>(3);
            std::int32_t index = -1;
            const std::int32_t status = VNA_GetPartialSweep(slot, &point[0], &point[1], &point[2], &index);
            ExpectWritten(status, "VNA_GetPartialSweep", point);
            expect_point(status, "VNA_GetPartialSweep", index);
        },
        [=](double) {
            auto frequencies = Unwritten<double>(points);
            auto magnitudes = Unwritten<double>(points);
            auto phases = Unwritten<double>(points);
            const std::int32_t status =
                VNA_GetFullSweep(slot, frequencies.data(), magnitudes.data(), phases.data());
            ExpectWritten(status, "VNA_GetFullSweep", frequencies, magnitudes, phases);
        },
        [=](double standard) { VNA_Calibration(slot, Truncate<std::uint32_t>(standard) % 5); },
    };
}

Calls IfScanCalls(Slot slot, std::size_t points) {
    return {[=](double) {
        auto frequencies = Unwritten<double>(points);
        auto levels = Unwritten<float>(points);
        auto peak = Unwritten<float>(1);
        const std::int32_t status = CAL_GetIFResponse(slot, frequencies.data(), levels.data(), peak.data());
        ExpectWritten(status, "CAL_GetIFResponse", frequencies, levels, peak);
    }};
}

Calls RfScanCalls(Slot slot, std::size_t points) {
    return {[=](double) {
        auto frequencies = Unwritten<double>(points);
        auto levels = Unwritten<float>(points);
        const std::int32_t status = CAL_GetRFResponse(slot, frequencies.data(), levels.data());
        ExpectWritten(status, "CAL_GetRFResponse", frequencies, levels);
    }};
}

Calls IqScanCalls(Slot slot, std::size_t points) {
    using Samples = Array<std::int16_t>;
    return {
        [=](double) {
            auto frequencies = Unwritten<double>(points);
            auto second_terms = Unwritten<float>(points);
            auto third_terms = Unwritten<float>(points);
            const std::int32_t status =
                CAL_GetIQCalibration(slot, frequencies.data(), second_terms.data(), third_terms.data());
            ExpectWritten(status, "CAL_GetIQCalibration", frequencies, second_terms, third_terms);
        },
        [=](double) { CAL_GetIQStream(slot, Samples(VEXO_CAL_IQ_SAMPLES), Samples(VEXO_CAL_IQ_SAMPLES)); },
    };
}

Calls ProductionTestCalls(Slot slot, std::size_t hop, std::size_t all) {
    // One closure fits both functions because they take the same arguments. It keeps the name as a
    // view, so the name has to be a literal or something else that outlives the closure.
    const auto trace_call = [=](auto read, std::string_view call, std::size_t size) {
        return [=](double) {
            auto frequencies = Unwritten<double>(size);
            auto levels = Unwritten<float>(size);
            ExpectWritten(read(slot, frequencies.data(), levels.data()), call, frequencies, levels);
        };
    };
    return {
        trace_call(CAL_GetPartialTrace, "CAL_GetPartialTrace", hop),
        trace_call(CAL_GetFullTrace, "CAL_GetFullTrace", all),
    };
}

Calls SearchCalls(Slot slot, const PeakSearch& search) {
    // The parameter is a reference, but capturing by value copies the search itself, so the
    // closures do not depend on the caller's profile.
    return {
        [=](double) {
            auto frequency = Unwritten<double>(1);
            auto power = Unwritten<float>(1);
            const std::int32_t status =
                MEAS_PeakSearch(slot, &search.sweep, Array<SWP_Profile>(), frequency.data(), power.data());
            const SWP_Profile& asked = search.sweep;
            // With the RMS detector on, the power is not held to being written or finite: an
            // emptied vector has nothing that can fail. The frequency is still checked.
            if (asked.SweepDetectorEnable != 0 && asked.SweepDetector == SweepDetector_Rms) power.clear();
            ExpectWritten(status, "MEAS_PeakSearch", frequency, power);
        },
        [=](double) {
            // The call gets pointers through which it may change both profiles. Copies made here
            // let every call start from the search as it was given.
            auto [sweep, stream] = search;
            auto peak = Unwritten<double>(2);
            const std::int32_t status =
                MEAS_FullSpanPeakSearch(slot, MEAS_Mode_Corrected, &sweep, Array<SWP_Profile>(), &stream,
                                        Array<IQS_Profile>(), &peak[0], &peak[1]);
            // Only a result of 0 comes with the peak.
            if (status == RC_Ok) ExpectWritten(status, "MEAS_FullSpanPeakSearch", peak);
        },
    };
}

Calls TransmitterCalls(Slot slot) {
    // The number is cut to a whole one and wrapped to between 0 and 19999, which bounds the
    // buffers below: 45000 becomes 5000.
    const auto count = [](double number) { return Truncate<std::uint32_t>(number) % 20'000; };
    return {
        [=](double number) {
            // Both sizes are passed by pointer and may be changed, so they are worked out again in
            // each call. For 45000, the header is 5000 and the tail, from a third of the number,
            // is 15000.
            std::uint32_t header = count(number);
            std::uint32_t tail = count(number / 3);
            SIG_UpdateHeaderTailSize(slot, &header, &tail);
        },
        [=](double bytes) { SIG_SendIQStream(slot, Array<std::uint8_t>(count(bytes)), count(bytes)); },
        [=](double address) { VSG_Download_SetStartAddress(slot, Truncate<std::uint32_t>(address), 0); },
        [=](double number) {
            // The same block serves as both sample arguments and holds exactly the number of
            // values announced, so reading any further leaves the allocation.
            const std::vector<std::int16_t> samples(count(number));
            VSG_Download_IQData(slot, samples.data(), samples.data(), count(number), Index(), Index());
        },
    };
}

// The profile is a copy, and it is passed both as the request and as the place for the applied
// settings, so the configuration functions have to cope with the two being one object. Settings
// and Info follow from the function given, and Info then selects the CallsOf overload. Any status
// other than RC_Ok gives no calls.
template <typename Settings, typename Info>
Calls Start(Slot slot, std::int32_t (&configure)(Slot, const Settings*, Settings*, Info*), Settings profile) {
    Info info{};
    return configure(slot, &profile, &profile, &info) == RC_Ok ? CallsOf(slot, info) : Calls();
}

// std::visit needs an overload here for each type that a Profile can hold, so a new kind of
// profile will not compile until it has one, unless it converts to one of these.
struct Configurer {
    Slot slot;

    Calls operator()(const SWP_EZProfile& profile) { return Start(slot, SWP_EZConfiguration, profile); }
    Calls operator()(const IQS_Profile& profile) { return Start(slot, IQS_Configuration, profile); }
    Calls operator()(const IQS_EZProfile& profile) { return Start(slot, IQS_EZConfiguration, profile); }
    Calls operator()(const DET_Profile& profile) { return Start(slot, DET_Configuration, profile); }
    Calls operator()(const DET_EZProfile& profile) { return Start(slot, DET_EZConfiguration, profile); }
    Calls operator()(const RTA_Profile& profile) { return Start(slot, RTA_Configuration, profile); }
    Calls operator()(const RTA_EZProfile& profile) { return Start(slot, RTA_EZConfiguration, profile); }

    Calls operator()(const VNA_Profile& profile) {
        // A bandwidth of 1 kHz returns before the device is touched. Those outside the range, on
        // either side, still reach the library.
        constexpr Range kValidButSlowHz{400.0, 100e3};
        return kValidButSlowHz.Contains(profile.IFBandwidth) ? Calls()
                                                             : Start(slot, VNA_Configuration, profile);
    }

    // This does not go through Start because FiltersTooMuch needs the applied profile, which the
    // call writes over this copy.
    Calls operator()(SWP_Profile profile) {
        SWP_TraceInfo info{};
        if (SWP_Configuration(slot, &profile, &profile, &info) != RC_Ok) return {};
        return FiltersTooMuch(profile, info) ? Calls() : CallsOf(slot, info);
    }

    Calls operator()(AutoSet set) {
        SWP_TraceInfo info{};
        const bool started = SWP_AutoSet(slot, set.preset, &set.profile, &set.profile, &info, 1) == RC_Ok;
        return started && !FiltersTooMuch(set.profile, info) ? CallsOf(slot, info) : Calls();
    }

    Calls operator()(const Scan& scan) {
        std::uint32_t points = 0;
        // The remainder makes kinds beyond the last wrap round to a known one.
        switch (scan.kind % Scan::kKindCount) {
            case Scan::kIfResponse:
                if (CAL_Configuration_IFResponse(slot, &scan.params, &points) != RC_Ok) return {};
                // The two other scans are dropped from 65536 points upward, but this one has no
                // limit of its own.
                return IfScanCalls(slot, points);
            case Scan::kRfResponse:
                if (CAL_Configuration_RFResponse(slot, &scan.params, &points) != RC_Ok) return {};
                return points < kMostWork ? RfScanCalls(slot, points) : Calls();
            default:
                if (CAL_Configuration_IQCaliBration(slot, &scan.params, &points) != RC_Ok) return {};
                return points < kMostWork ? IqScanCalls(slot, points) : Calls();
        }
    }

    // A search configures for itself. Doing so first tells whether its hops would be slow to work out.
    Calls operator()(const PeakSearch& search) {
        // The applied settings go to a separate profile, so the search keeps the sweep as it was
        // asked for.
        SWP_Profile applied;
        SWP_TraceInfo info{};
        if (SWP_Configuration(slot, &search.sweep, &applied, &info) != RC_Ok) return {};
        return info.DeviceFFT != 0 ? SearchCalls(slot, search) : Calls();
    }

    Calls operator()(const CTest_SWPParams& params) {
        std::uint32_t hop = 0;
        std::uint32_t all = 0;
        if (CTest_SWP_Configuration(slot, &params, &hop, &all) != RC_Ok) return {};
        // The configuration has already taken place by now. A narrow RBW or a long trace only
        // holds back the reads.
        return all < kMostWork && params.RBW > 10e3 ? ProductionTestCalls(slot, hop, all) : Calls();
    }

    Calls operator()(SIG_Profile profile) {
        // The status is dropped on purpose of the flow here: the transmitter calls come back even
        // if the configuration was refused, so they also run against a device that was not set up
        // for them. The two overloads below do the same.
        SIG_Configuration(slot, &profile, &profile, Index());
        return TransmitterCalls(slot);
    }

    Calls operator()(ASG_Profile profile) {
        ASG_Configuration(slot, &profile, &profile, Index());
        return TransmitterCalls(slot);
    }

    Calls operator()(VectorSignal signal) {
        // The private parameters go in ahead of the configuration, and neither status decides
        // whether the next call is made.
        VSG_UpdatePrivateParam(slot, &signal.params);
        VSG_Configuration(slot, &signal.profile, &signal.profile);
        return TransmitterCalls(slot);
    }
};

}  // namespace

// An empty result means that the configuration was refused or its calls would be too slow. The
// device may have been configured all the same.
Calls Configure(Slot slot, const Profile& profile) {
    return std::visit(Configurer{slot}, profile);
}

// These calls depend on no reported sizes, so they can be mixed with those of any mode.
Calls CommonCalls(Slot slot) {
    return {
        [=](double) { IQS_BusTriggerStart(slot); },
        [=](double) {
            Device_QueryDeviceInfo_Realtime(slot, Array<DeviceInfo>());
            Device_QueryDeviceState_Realtime(slot, Array<DeviceState>());
            Device_GetGNSSInfo_Realtime(slot, Array<GNSSInfo>());
        },
        [=](double frequency) {
            // The table rises only if the given frequency lies between 900 MHz and 1.1 GHz. Any
            // other value hands over a table that is out of order or repeats a frequency.
            const std::array frequencies{9e8, frequency, 11e8};
            const std::array values{1.0F, 2.0F, 4.0F};
            Devcie_SetFreqResponseCompensation(slot, 1, frequencies.data(), values.data(), 3);
        },
        // On Ethernet this interrupts the packets in a way of its own.
        [=](double) { Configurer{slot}(ASG_Profile{}); },
    };
}

}  // namespace vexo::fuzz
