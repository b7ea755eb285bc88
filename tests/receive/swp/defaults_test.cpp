/*
 * Checks the default sweep profile that the library hands out, field by field, on simulated
 * instruments of seven models. Each pass opens a rig for one model, derives the expected values,
 * fills a profile with junk, has the library overwrite it and compares the two. The frequency
 * fields are derived from the simulated instrument's own band table, while RBW, BandwidthDivider
 * and IFGainColumn depend on the model number. The other expected values are the same for each
 * model, so a default that starts to vary by model needs its own case here.
 */
#include "tests/harness/fields.hpp"
#include "tests/harness/models.hpp"
#include "tests/harness/rig.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

TEST(SweepDefaults, AreThoseOfTheModelAndItsBands) {
    // 21 falls in the range 20 to 23 and 92 in the range 90 to 95. The other five are in neither,
    // so both sides of each range test below are exercised.
    for (const int model : {10, 21, 33, 53, 57, 60, 92}) {
        OpenRig rig(Link::kEthernet, static_cast<std::uint16_t>(model));
        const auto& bands = rig.Instrument().Response().Bands();
        const double start = bands.front().start_hz;
        // The default stop lies 20 MHz past the end of the last band, not at its end. The centre
        // and span expected below are computed from this extended stop.
        const double stop = bands.back().stop_hz + 20e6;
        // Both ends count: 20 and 23 are in the group, 24 is not. The two groups share the 250 kHz
        // RBW but differ in IFGainColumn, so they are kept as separate flags.
        const bool group_20 = model >= 20 && model <= 23;
        const bool group_90 = model >= 90 && model <= 95;
        // In the choices below this flag is tested before the groups. A model that is in family C
        // and in a group as well therefore takes the family's BandwidthDivider of 2 and
        // IFGainColumn of 3.
        const bool family_c = InFamilyC(model);

        SWP_Profile p;
        // Many of the expected defaults are zero, so a zeroed profile would hide a field that the
        // call forgets to write. With each byte at 0x5A, such a field keeps a value that matches
        // nothing in the list.
        std::memset(&p, 0x5A, sizeof p);
        // An assertion and not an expectation, because after a failed call the comparison would
        // only list junk fields.
        ASSERT_EQ(SWP_ProfileDeInit(rig.Handle(), &p), RC_Ok);
        // The model number labels the failures, as the loop runs the same list seven times. For
        // model 21, not counting family C, the list asks for an RBW of 250 kHz, divider 1 and
        // column 2. Model 92 on the same terms gets 250 kHz, 1 and 4, and a model in neither group
        // 300 kHz, 0 and 2.
        ExpectFields("model " + std::to_string(model), {{"StartFreq", p.StartFreq, start},
                                                        {"StopFreq", p.StopFreq, stop},
                                                        {"CenterFreq", p.CenterFreq, (start + stop) * 0.5},
                                                        {"Span", p.Span, stop - start},
                                                        {"RefLevel", p.RefLevel, 0},
                                                        {"RBW", p.RBW, group_20 || group_90 ? 250e3 : 300e3},
                                                        {"VBW", p.VBW, 300e3},
                                                        {"SweepTime", p.SweepTime, 0},
                                                        {"Reserved0", p.Reserved0, -1},
                                                        {"FreqEntryMode", p.FreqEntryMode, 0},
                                                        {"Window", p.Window, 1},
                                                        {"RBWMode", p.RBWMode, 1},
                                                        {"VBWMode", p.VBWMode, 4},
                                                        {"SweepTimeMode", p.SweepTimeMode, 0},
                                                        {"FrameDetector", p.FrameDetector, 1},
                                                        {"IndexReport", p.IndexReport, 0},
                                                        {"SweepDetectorEnable", p.SweepDetectorEnable, 0},
                                                        {"SweepDetector", p.SweepDetector, 0},
                                                        {"TracePoints", p.TracePoints, 4000},
                                                        {"PointsPolicy", p.PointsPolicy, 0},
                                                        {"SpanTrim", p.SpanTrim, 0},
                                                        {"FFTStrategy", p.FFTStrategy, 0},
                                                        {"InputSelect", p.InputSelect, 0},
                                                        {"BandwidthDivider", p.BandwidthDivider,
                                                         family_c               ? 2
                                                         : group_20 || group_90 ? 1
                                                                                : 0},
                                                        {"SyncMode", p.SyncMode, 0},
                                                        {"RefClockFreq", p.RefClockFreq, 10e6},
                                                        {"RefClockSelect", p.RefClockSelect, 0},
                                                        {"Reserved1", p.Reserved1, 0},
                                                        {"Reserved2", p.Reserved2, 0},
                                                        {"TriggerSource", p.TriggerSource, 0},
                                                        {"TriggerOptionA", p.TriggerOptionA, 0},
                                                        {"TriggerOptionB", p.TriggerOptionB, 0},
                                                        {"TriggerOptionC", p.TriggerOptionC, 0},
                                                        {"HopDelay", p.HopDelay, 0},
                                                        {"GainPolicy", p.GainPolicy, 0},
                                                        {"FirstGainState", p.FirstGainState, 0},
                                                        {"IFGainRow", p.IFGainRow, 0},
                                                        {"IFGainColumn", p.IFGainColumn,
                                                         family_c   ? 3
                                                         : group_90 ? 4
                                                                    : 2},
                                                        {"KeepHopDescriptors", p.KeepHopDescriptors, 0},
                                                        {"CalibrationBypass", p.CalibrationBypass, 0},
                                                        {"Atten", p.Atten, -1},
                                                        {"TraceMode", p.TraceMode, 0},
                                                        {"AuxMode", p.AuxMode, 0}});
    }
}

}  // namespace
}  // namespace vexo::test
