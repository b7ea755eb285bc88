/*
 * Builds ready-made settings for the library's calls, grouped into sweeps, streams, transmissions
 * and procedures. Most entries pair a unit with a profile that starts from the defaults of a
 * freshly opened Device and then passes through small closures, so that an entry spells out only
 * what differs. The groups are built together on the first request and kept, and TakeExample lets
 * the input pick from one.
 */
#include "fuzz/harness/examples.hpp"

namespace vexo::fuzz {
namespace {

// A reference to a function, from which the compiler deduces Settings. Callers therefore name the
// library function and never the profile type.
template <typename Settings>
using DeInit = std::int32_t (&)(DeviceObject**, Settings*);

// The temporary Device lives until the end of the call's statement, long enough for its slot to be
// used. The profile is a plain copy that outlives it.
template <typename Settings>
Settings Defaults(Unit unit, DeInit<Settings> de_init) {
    Settings profile{};
    de_init(Device(unit).Slot(), &profile);
    return profile;
}

// The unit's defaults, after each of the changes.
template <typename Settings>
Example Changed(Unit unit, DeInit<Settings> de_init, auto... changes) {
    // The fold below runs the changes from left to right, so a later one overrides an earlier one.
    Settings profile = Defaults(unit, de_init);
    (changes(profile), ...);
    return {unit, profile};
}

// Converts the value to the field's own type, so an enumerator or a plain integer such as 50 can
// set a floating-point or narrow field. Field is deduced from the member pointer alone.
template <typename Settings, typename Field>
auto Set(Field Settings::*field, auto value) {
    return [=](Settings& profile) { profile.*field = static_cast<Field>(value); };
}

// Centres the span on 1 GHz: 200 MHz runs from 900 to 1100 MHz. The simulated scene has its tone
// at 1.0001 GHz, inside even the narrowest span used here, 1 MHz. The closure is generic and fits
// any profile that has these five fields.
auto Span(double span_hz, double rbw_hz) {
    return [=](auto& profile) {
        profile.StartFreq = 1e9 - span_hz / 2;
        profile.StopFreq = 1e9 + span_hz / 2;
        profile.RBWMode = RBWMode_Manual;
        profile.RBW = rbw_hz;
        profile.TracePoints = 200;
    };
}

std::vector<Example> Sweeps() {
    using P = SWP_Profile;
    // The span goes in before the caller's changes, so an entry can replace it, as the one with
    // Span(1e6, 20e3) does.
    const auto on_instrument = [](Unit unit, auto... changes) {
        return Changed(unit, ::SWP_ProfileDeInit, Span(200e6, 1e6), changes...);
    };
    // Builds on the lambda above and changes the FFT strategy; the entries made without it keep
    // the unit's default strategy.
    const auto on_host = [=](Unit unit, auto... changes) {
        return on_instrument(unit, Set(&P::FFTStrategy, FFTStrategy_HostSmall), changes...);
    };
    // Span sets 200 trace points and the later Set lowers them to 8, so their order matters.
    const auto fine_step = [](Unit unit, auto... changes) {
        return Changed(unit, ::SWP_ProfileDeInit, Span(70e6, 10e6),
                       Set(&P::PointsPolicy, PointsPolicy_FineStep), Set(&P::TracePoints, 8), changes...);
    };
    // Chooses the detector together with a sweep time mode, so the entries that name a frame
    // detector all share SweepTimeMode_Times2.
    const auto frames = [](FrameDetector detector) {
        return [=](P& profile) {
            profile.SweepTimeMode = SweepTimeMode_Times2;
            profile.FrameDetector = detector;
        };
    };
    // Switches the detector on along with the choice, and index reporting with it, so the entries
    // that use this exercise both.
    const auto cells = [](SweepDetector detector) {
        return [=](P& profile) {
            profile.SweepDetectorEnable = profile.IndexReport = 1;
            profile.SweepDetector = detector;
        };
    };
    const auto trim = Set(&P::SpanTrim, 1);
    const auto quarters = Set(&P::BandwidthDivider, BandwidthDivider_Quarters);

    // The entries spread detectors, trace modes and strategies over different units instead of
    // trying each combination. AutoSet needs a bare SWP_Profile, so its entry takes one out of a
    // finished example with std::get, which throws if the example holds another type.
    return {
        on_instrument(kPlainReceiver, Set(&P::KeepHopDescriptors, 1)),
        on_instrument(kExtendedReceiver, trim, cells(SweepDetector_Maximum)),
        on_instrument(kOldReceiver, cells(SweepDetector_PeakSamplePair),
                      Set(&P::TraceMode, TraceMode_MaxHold)),
        on_instrument(kWideTransceiver, frames(FrameDetector_MaxMinPair), cells(SweepDetector_MinMaxPair)),
        on_instrument(kPlainReceiver, frames(FrameDetector_EveryFrame), trim),
        on_instrument(kPlainReceiver, Set(&P::TracePoints, 2), cells(SweepDetector_PeakSamplePair)),
        on_host(kPlainReceiver, Set(&P::TraceMode, TraceMode_RawSamples), cells(SweepDetector_Rms)),
        on_host(kExtendedReceiver, frames(FrameDetector_MaxMinPair), cells(SweepDetector_MinMaxPair)),
        on_host(kOldReceiver, frames(FrameDetector_Average), Set(&P::VBWMode, VBWMode_Equal), trim),
        on_host(kPlainReceiver, frames(FrameDetector_StrongestFrame), quarters, cells(SweepDetector_Bypass)),
        on_host(kWideTransceiver, frames(FrameDetector_EveryFrame), Set(&P::TraceMode, TraceMode_MinHold)),
        on_host(kPlainReceiver, Span(1e6, 20e3), cells(SweepDetector_Sample)),
        fine_step(kPlainReceiver),
        fine_step(kOldReceiver, frames(FrameDetector_Average), quarters),
        Changed(kNarrowTransceiver, ::SWP_EZProfileDeInit, Span(10e6, 100e3)),
        {kPlainReceiver, AutoSet{SWP_Preset_Averaged, std::get<P>(on_instrument(kPlainReceiver).profile)}},
        // Hundreds of millions of points, of which only the first are read.
        Changed(kPlainReceiver, ::SWP_ProfileDeInit, Set(&P::RBWMode, RBWMode_Manual), Set(&P::RBW, 50),
                Set(&P::FFTStrategy, FFTStrategy_Instrument), cells(SweepDetector_Bypass)),
    };
}

std::vector<Example> Streams() {
    // Generic, because the IQS and DET profiles and the DET_EZProfile are separate types that
    // share this field. 64 samples keep an acquisition short.
    const auto brief = [](auto& profile) { profile.SampleCount = 64; };
    // The counterpart of `brief` for the RTA profiles, which are limited by a frame time, here 0.1
    // ms, and not by a sample count.
    const auto few_lines = [](auto& profile) { profile.FrameTime = 1e-4; };
    const auto from = [](TriggerSource source) {
        return [=](auto& profile) { profile.TriggerSource = source; };
    };
    const auto free_run = from(TriggerSource_FreeRun);

    // The power-level entry sets its threshold at -60, 30 below the -30 tone in the scene that
    // Device sets up. The continuous entry takes no sample count.
    return {
        Changed(kPlainReceiver, ::IQS_ProfileDeInit, brief, free_run),
        Changed(kWideTransceiver, ::IQS_ProfileDeInit, brief,
                Set(&IQS_Profile::DataFormat, IQDataFormat_Int32)),
        Changed(kExtendedReceiver, ::IQS_ProfileDeInit, brief, from(TriggerSource_PowerLevel),
                Set(&IQS_Profile::TriggerLevel, -60), Set(&IQS_Profile::DataFormat, IQDataFormat_Int8)),
        Changed(kOldReceiver, ::IQS_EZProfileDeInit,
                Set(&IQS_EZProfile::TriggerMode, TriggerMode_Continuous)),
        Changed(kNarrowTransceiver, ::DET_ProfileDeInit, brief, free_run),
        Changed(kPlainReceiver, ::DET_EZProfileDeInit, brief),
        Changed(kPlainReceiver, ::RTA_ProfileDeInit, few_lines, free_run, Set(&RTA_Profile::RBWMode, 0),
                Set(&RTA_Profile::RBW, 5e6)),
        Changed(kWideTransceiver, ::RTA_EZProfileDeInit, few_lines, from(TriggerSource_External),
                Set(&RTA_EZProfile::TraceDetectorEnable, 1), Set(&RTA_EZProfile::TraceDetector, 0),
                Set(&RTA_EZProfile::TraceRatio, 16)),
    };
}

std::vector<Example> Transmissions() {
    // A coarse step of 400 MHz keeps the number of points low, as the count falls in proportion to
    // the step.
    const auto short_sweep = [](VNA_Profile& profile) {
        profile.StepFreq = 400e6;
        profile.IFBandwidth = 10e6;
    };
    // A vector signal needs two structures, which Changed cannot produce, so that entry calls
    // Defaults for each and keeps both as they are.
    return {
        Changed(kNetworkAnalyser, ::VNA_ProfileDeInit, short_sweep),
        Changed(kWideTransceiver, ::VNA_ProfileDeInit, short_sweep,
                Set(&VNA_Profile::MeasurementMode, VNA_MeasurementMode_Reflection)),
        Changed(kGenerator, ::SIG_ProfileDeInit, Set(&SIG_Profile::Mode, SIG_Mode_FrequencySweep),
                Set(&SIG_Profile::Framing, 1), Set(&SIG_Profile::ConfigurationOnly, 0)),
        Changed(kWideTransceiver, ::ASG_ProfileDeInit,
                Set(&ASG_Profile::GeneratorMode, ASG_GeneratorMode_CW)),
        {kGenerator, VectorSignal{Defaults(kGenerator, ::VSG_ProfileDeInit),
                                  Defaults(kGenerator, ::VSG_PrivateParamDeInit)}},
    };
}

std::vector<Example> Procedures() {
    // Shared by the three scan entries, which differ only in the kind of scan and the unit that
    // runs it.
    constexpr CAL_ScanParams kScan{.ScanCenterFreq = 2'000'000'000,
                                   .IFMode = 1,
                                   .LastBand = 2,
                                   .CompBandStep = 2'000'000'000,
                                   .BandStep = 500'000'000,
                                   .RxWord142 = 1};
    PeakSearch search{Defaults(kPlainReceiver, ::SWP_ProfileDeInit),
                      Defaults(kPlainReceiver, ::IQS_ProfileDeInit)};
    // Changed handles a single profile, so the closure is applied by hand to the sweep half; the
    // IQ half keeps its defaults.
    Span(200e6, 10e6)(search.sweep);
    return {
        {kPlainReceiver, Scan{Scan::kIfResponse, kScan}},
        {kOldReceiver, Scan{Scan::kRfResponse, kScan}},
        {kWideTransceiver, Scan{Scan::kIqImbalance, kScan}},
        {kPlainReceiver, search},
        {kPlainReceiver, CTest_SWPParams{.StartFreq = 9e8, .StopFreq = 11e8, .RBW = 1e6, .TracePoints = 200}},
    };
}

}  // namespace

const std::vector<Example>& Examples(Family family) {
    // The first call builds all the groups, whichever is asked for, and opens a device for each
    // set of defaults; later calls only index. The initialisers must stay in the order of Family,
    // which is the index.
    static const std::array<std::vector<Example>, kFamilyCount> examples{Sweeps(), Streams(), Transmissions(),
                                                                         Procedures()};
    return examples[family];
}

// The size given to Choice is that of the same group, so adding or removing an entry can change
// which example an existing input selects. The reference stays valid for later use, but callers
// must copy the example to alter it.
const Example& TakeExample(Input& input, Family family) {
    return Examples(family)[input.Choice(Examples(family).size())];
}

}  // namespace vexo::fuzz
