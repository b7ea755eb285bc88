#include "fuzz/harness/modes.hpp"

#include <array>

#include "dsp/samples.hpp"
#include "fuzz/harness/array.hpp"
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

bool HasData(std::int32_t status) {
    return status == RC_Ok || status == RC_OverRange;
}

double HopWork(const SWP_TraceInfo& info) {
    const double frames_sent = info.DeviceFFT != 0 ? 1 : info.FrameCount;
    return static_cast<double>(info.FrameSamples + info.HopPoints) * frames_sent;
}

// In fine steps, the samples go through a filter for each point.
bool FiltersTooMuch(const SWP_Profile& applied, const SWP_TraceInfo& info) {
    const double work = static_cast<double>(info.FrameSamples) * info.TotalPoints;
    return applied.PointsPolicy == PointsPolicy_FineStep && work > kMostWork;
}

Calls CallsOf(Slot slot, const SWP_TraceInfo& info) {
    const std::size_t hop = info.HopPoints;
    const std::size_t all = info.TotalPoints;
    if (HopWork(info) > kMostWork) return {};

    Calls calls{
        [=](double) { SWP_GetPartialSweep(slot, Doubles(hop), Floats(hop), Index(), Index(), Aux()); },
        [=](double) {
            std::vector<double> frequencies(hop);
            std::vector<float> levels(hop);
            std::vector<std::uint8_t> samples(info.FrameSamples * BytesPerIqPair(info.SampleFormat));
            SWP_PartialRecord record{frequencies.data(), levels.data(), 0, 0, samples.data()};
            SWP_GetPartialSweep_PM1(slot, &record);
        },
        [=](double) { SWP_ResetTraceHold(slot); },
        [=](double frequency) { SWP_GetDebugInfo(slot, frequency, Array<SWP_DebugInfo>()); },
        [=](double frequency) { DSP_IFCalibration(slot, &frequency, Floats(), 1); },
    };
    if (HopWork(info) * info.HopCount > kMostWork) return calls;

    calls.push_back([=](double) { SWP_GetFullSweep(slot, Doubles(all), Floats(all), Aux()); });
    calls.push_back([=](double) {
        SWP_GetPartialUpdatedFullSweep(slot, Doubles(all), Floats(all), Index(), Index(), Aux());
    });
    calls.push_back(
        [=](double) { SWP_GetAmplitudeCalibrationTrace(slot, Doubles(all), Floats(all), Floats()); });
    return calls;
}

Calls CallsOf(Slot slot, const IQS_StreamInfo& info) {
    return {
        [=](double) { IQS_GetIQStream_Data(slot, Array<std::uint8_t>(info.BytesPerPacket)); },
        [=](double) {
            void* samples = nullptr;
            if (!HasData(IQS_GetIQStream(slot, &samples, Floats(), Trigger(), Aux()))) return;
            Use(samples, info.BytesPerPacket);
        },
        [=](double) {
            IQStream stream{};
            if (IQS_GetIQStream_PM1(slot, &stream) != RC_Ok) return;
            Use(stream.IQSampleData, stream.StreamInfo.BytesPerPacket);
            Use(stream.IQSampleData,
                stream.StreamInfo.SamplesPerPacket * BytesPerIqPair(stream.Profile.DataFormat));
        },
        [=](double interval) { Device_CalibrateRefClock(slot, 0, interval, 2, 0, Doubles()); },
    };
}

Calls CallsOf(Slot slot, const DET_Info& info) {
    return {
        [=](double) { DET_GetPowerStream(slot, Floats(info.PointsPerPacket), Floats(), Trigger(), Aux()); }};
}

Calls CallsOf(Slot slot, const RTA_FrameInfo& info) {
    using Plot = Array<RTA_PlotInfo>;
    using Codes = Array<std::uint8_t>;
    return {
        [=](double) {
            RTA_GetRealTimeSpectrum(slot, Codes(info.BytesPerPacket),
                                    Array<std::uint16_t>(info.BitmapLevels * info.PointsPerLine), Plot(),
                                    Trigger(), Aux());
        },
        [=](double) {
            RTA_GetRealTimeSpectrum_Raw(slot, Codes(info.BytesPerPacket), Plot(), Trigger(), Aux());
        },
        [=](double corner_hz) {
            const std::array frequencies{info.StartFreq, corner_hz, info.StopFreq};
            const std::array levels{-30.0F, -60.0F, 0.0F};
            RTA_SpectrumMaskTrigger_SetMask(slot, 3, frequencies.data(), levels.data(), Doubles(info.FFTSize),
                                            Floats(info.FFTSize));
            RTA_SpectrumMaskTrigger_Run(slot);
        },
    };
}

Calls CallsOf(Slot slot, const VNA_Info& info) {
    using Point = Array<std::int32_t>;
    const auto samples = static_cast<std::size_t>(info.SamplesPerPoint);
    const auto points = static_cast<std::size_t>(info.Points);
    if (static_cast<double>(samples * points) > kMostWork) return {};
    return {
        [=](double) {
            VNA_GetIQStream(slot, Doubles(samples), Doubles(samples), Doubles(samples), Doubles(samples), 0,
                            Point());
        },
        [=](double) { VNA_GetPartialSweep(slot, Doubles(), Doubles(), Doubles(), Point()); },
        [=](double) { VNA_GetFullSweep(slot, Doubles(points), Doubles(points), Doubles(points)); },
        [=](double standard) { VNA_Calibration(slot, Truncate<std::uint32_t>(standard) % 5); },
    };
}

Calls IfScanCalls(Slot slot, std::size_t points) {
    return {[=](double) { CAL_GetIFResponse(slot, Doubles(points), Floats(points), Floats()); }};
}

Calls RfScanCalls(Slot slot, std::size_t points) {
    return {[=](double) { CAL_GetRFResponse(slot, Doubles(points), Floats(points)); }};
}

Calls IqScanCalls(Slot slot, std::size_t points) {
    using Samples = Array<std::int16_t>;
    return {
        [=](double) { CAL_GetIQCalibration(slot, Doubles(points), Floats(points), Floats(points)); },
        [=](double) { CAL_GetIQStream(slot, Samples(VEXO_CAL_IQ_SAMPLES), Samples(VEXO_CAL_IQ_SAMPLES)); },
    };
}

Calls ProductionTestCalls(Slot slot, std::size_t hop, std::size_t all) {
    return {
        [=](double) { CAL_GetPartialTrace(slot, Doubles(hop), Floats(hop)); },
        [=](double) { CAL_GetFullTrace(slot, Doubles(all), Floats(all)); },
    };
}

Calls SearchCalls(Slot slot, const PeakSearch& search) {
    return {
        [=](double) { MEAS_PeakSearch(slot, &search.sweep, Array<SWP_Profile>(), Doubles(), Floats()); },
        [=](double) {
            auto [sweep, stream] = search;
            MEAS_FullSpanPeakSearch(slot, MEAS_Mode_Corrected, &sweep, Array<SWP_Profile>(), &stream,
                                    Array<IQS_Profile>(), Doubles(), Doubles());
        },
    };
}

Calls TransmitterCalls(Slot slot) {
    const auto count = [](double number) { return Truncate<std::uint32_t>(number) % 20'000; };
    return {
        [=](double number) {
            std::uint32_t header = count(number);
            std::uint32_t tail = count(number / 3);
            SIG_UpdateHeaderTailSize(slot, &header, &tail);
        },
        [=](double bytes) { SIG_SendIQStream(slot, Array<std::uint8_t>(count(bytes)), count(bytes)); },
        [=](double address) { VSG_Download_SetStartAddress(slot, Truncate<std::uint32_t>(address), 0); },
        [=](double number) {
            const std::vector<std::int16_t> samples(count(number));
            VSG_Download_IQData(slot, samples.data(), samples.data(), count(number), Index(), Index());
        },
    };
}

template <typename Settings, typename Info>
Calls Start(Slot slot, std::int32_t (&configure)(Slot, const Settings*, Settings*, Info*), Settings profile) {
    Info info{};
    return configure(slot, &profile, &profile, &info) == RC_Ok ? CallsOf(slot, info) : Calls();
}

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
        constexpr Range kValidButSlowHz{400.0, 100e3};
        return kValidButSlowHz.Contains(profile.IFBandwidth) ? Calls()
                                                             : Start(slot, VNA_Configuration, profile);
    }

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
        switch (scan.kind % Scan::kKindCount) {
            case Scan::kIfResponse:
                if (CAL_Configuration_IFResponse(slot, &scan.params, &points) != RC_Ok) return {};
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
        SWP_Profile applied;
        SWP_TraceInfo info{};
        if (SWP_Configuration(slot, &search.sweep, &applied, &info) != RC_Ok) return {};
        return info.DeviceFFT != 0 ? SearchCalls(slot, search) : Calls();
    }

    Calls operator()(const CTest_SWPParams& params) {
        std::uint32_t hop = 0;
        std::uint32_t all = 0;
        if (CTest_SWP_Configuration(slot, &params, &hop, &all) != RC_Ok) return {};
        return all < kMostWork && params.RBW > 10e3 ? ProductionTestCalls(slot, hop, all) : Calls();
    }

    Calls operator()(SIG_Profile profile) {
        SIG_Configuration(slot, &profile, &profile, Index());
        return TransmitterCalls(slot);
    }

    Calls operator()(ASG_Profile profile) {
        ASG_Configuration(slot, &profile, &profile, Index());
        return TransmitterCalls(slot);
    }

    Calls operator()(VectorSignal signal) {
        VSG_UpdatePrivateParam(slot, &signal.params);
        VSG_Configuration(slot, &signal.profile, &signal.profile);
        return TransmitterCalls(slot);
    }
};

}  // namespace

Calls Configure(Slot slot, const Profile& profile) {
    return std::visit(Configurer{slot}, profile);
}

Calls CommonCalls(Slot slot) {
    return {
        [=](double) { IQS_BusTriggerStart(slot); },
        [=](double) {
            Device_QueryDeviceInfo_Realtime(slot, Array<DeviceInfo>());
            Device_QueryDeviceState_Realtime(slot, Array<DeviceState>());
            Device_GetGNSSInfo_Realtime(slot, Array<GNSSInfo>());
        },
        [=](double frequency) {
            const std::array frequencies{9e8, frequency, 11e8};
            const std::array values{1.0F, 2.0F, 4.0F};
            Devcie_SetFreqResponseCompensation(slot, 1, frequencies.data(), values.data(), 3);
        },
        // On Ethernet this interrupts the packets in a way of its own.
        [=](double) { Configurer{slot}(ASG_Profile{}); },
    };
}

}  // namespace vexo::fuzz
