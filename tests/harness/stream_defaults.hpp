// The defaults that every streaming profile shares: the trigger, the gain, the clock and the offsets.
#pragma once

#include <vector>

#include "tests/harness/fields.hpp"
#include "tests/harness/models.hpp"

namespace vexo::test {

// Each entry holds a field's name, the value found in the profile and the value expected for the
// model. Any profile type that has all these members will do. Fields whose defaults belong to one
// mode, such as the detector's, are left to the caller, which checks them in a list of its own.
template <typename Profile>
std::vector<Field> SharedStreamDefaults(const Profile& p, int model) {
    // The family is asked for first, then the bound of 90: model 57 expects 3, model 91 expects 4,
    // and models 10, 33 and 60 expect 2.
    const double if_gain_column = InFamilyC(model) ? 3 : model >= 90 ? 4 : 2;
    // The entries copy the values as they are now, so call this after the library has filled the
    // profile in.
    return {{"InputSelect", p.InputSelect, 0},
            {"BusTimeout", p.BusTimeout, 2000},
            {"TriggerSource", p.TriggerSource, 2},
            {"TriggerOptionA", p.TriggerOptionA, 0},
            {"TriggerMode", p.TriggerMode, 0},
            {"TriggerOptionB", p.TriggerOptionB, 0},
            {"TriggerOptionC", p.TriggerOptionC, 0},
            {"TriggerLevel", p.TriggerLevel, -10},
            {"PreTriggerTime", p.PreTriggerTime, 0},
            {"TriggerDelay", p.TriggerDelay, 0},
            {"PostTriggerTime", p.PostTriggerTime, 0},
            {"TriggerOptionD", p.TriggerOptionD, 1},
            {"TriggerWindow", p.TriggerWindow, 1},
            {"RepeatEnable", p.RepeatEnable, 0},
            {"RepeatPeriod", p.RepeatPeriod, 0.2},
            {"RepeatCount", p.RepeatCount, 4},
            {"GainPolicy", p.GainPolicy, 0},
            {"FirstGainState", p.FirstGainState, 0},
            {"IFGainRow", p.IFGainRow, 0},
            {"IFGainColumn", p.IFGainColumn, if_gain_column},
            {"Spare1", p.Spare1, 0},
            {"SyncMode", p.SyncMode, 0},
            {"RefClockFreq", p.RefClockFreq, 10e6},
            {"RefClockSelect", p.RefClockSelect, 0},
            {"Reserved1", p.Reserved1, 0},
            {"Reserved2", p.Reserved2, 0},
            {"Atten", p.Atten, -1},
            {"OffsetMode", p.OffsetMode, 1},
            {"QDCMode", p.QDCMode, InFamilyC(model) ? 2 : 0},
            {"QDCTerm1", p.QDCTerm1, 1},
            {"QDCTerm2", p.QDCTerm2, 1},
            {"QDCTerm3", p.QDCTerm3, 0},
            {"OffsetA", p.OffsetA, 0},
            {"OffsetB", p.OffsetB, 0},
            {"AuxMode", p.AuxMode, 0}};
}

}  // namespace vexo::test
