/*
 * Builds sweep profiles for the stations and leaves applying them to the caller. Each starts from
 * the device's defaults and overwrites what the measurement depends on, so a change of those
 * defaults reaches every field not set here. The two centred sweeps share a helper for span and
 * resolution.
 */
#include "receive/factory/station_sweeps.hpp"

#include "receive/swp/profile.hpp"

namespace vexo {
namespace {

SWP_Profile CentredProfile(const DeviceCore& core, double centre_hz, double span_hz, double rbw_hz) {
    SWP_Profile profile = SWP_ProfileDeInit(core);
    profile.FreqEntryMode = FreqEntryMode_CenterSpan;
    profile.CenterFreq = centre_hz;
    profile.Span = span_hz;
    profile.RBWMode = RBWMode_Manual;
    profile.RBW = rbw_hz;
    return profile;
}

}  // namespace

SWP_Profile IfGainProfile(const DeviceCore& core, double centre_hz, double ref_level_dbm,
                          std::uint8_t if_gain_column, std::uint8_t if_gain_row) {
    SWP_Profile profile = CentredProfile(core, centre_hz, 20e6, 2e3);
    profile.RefLevel = ref_level_dbm;
    profile.IFGainRow = if_gain_row;
    profile.IFGainColumn = if_gain_column;
    profile.BandwidthDivider = BandwidthDivider_Off;
    profile.Window = WindowType_FlatTop;
    // Over 20 MHz this asks for a point about every 20 kHz, ten times the RBW.
    profile.TracePoints = 1000;
    profile.FFTStrategy = FFTStrategy_Instrument;
    profile.CalibrationBypass = kBypassAmplitude | kBypassIfFlatness;
    return profile;
}

SWP_Profile FreqPrecisionProfile(const DeviceCore& core, double centre_hz) {
    SWP_Profile profile = CentredProfile(core, centre_hz, 20e3, 10);
    profile.RefLevel = 0;
    profile.VBWMode = VBWMode_Equal;
    // Read back from the profile, so it follows the RBW given to CentredProfile.
    profile.VBW = profile.RBW;
    profile.Window = WindowType_BlackmanNuttall;
    // Over 20 kHz this asks for a point about every 0.02 Hz, far closer than the 10 Hz RBW.
    profile.TracePoints = 1'000'000;
    return profile;
}

SWP_Profile ProductionTestProfile(const DeviceCore& core, const CTest_SWPParams& params) {
    SWP_Profile profile = SWP_ProfileDeInit(core);
    // FreqEntryMode and RBWMode keep their defaults, and those decide how the frequencies and the
    // RBW given here are taken.
    profile.StartFreq = params.StartFreq;
    profile.StopFreq = params.StopFreq;
    profile.RefLevel = params.RefLevel;
    profile.RBW = params.RBW;
    profile.BandwidthDivider = params.BandwidthDivider;
    profile.Window = params.Window;
    profile.TracePoints = params.TracePoints;
    profile.SweepDetectorEnable = 1;
    profile.SweepDetector = params.SweepDetector;
    profile.GainPolicy = params.GainPolicy;
    profile.FirstGainState = params.FirstGainState;
    return profile;
}

}  // namespace vexo
