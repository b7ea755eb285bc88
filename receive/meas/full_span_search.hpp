// The strongest signal in the whole receive range: found by sweeps, then measured from IQ samples.
#pragma once

#include "core/calibration/correction_table.hpp"
#include "receive/iqs/iq_stream.hpp"
#include "receive/meas/peak_search.hpp"

namespace vexo {

struct MeasuredTone {
    double frequency_hz;
    double power_dbm;
};

// The host's working records, and where the applied ones go. Each pair may be one record.
struct SearchProfiles {
    SWP_Profile& sweep;
    SWP_Profile& sweep_out;
    IQS_Profile& stream;
    IQS_Profile& stream_out;
};

// The tone comes with RC_Ok only, and without the offsets of the correction table.
[[nodiscard]] Status MEAS_FullSpanPeakSearch(DeviceCore& core, SweepState& sweep, IqsState& stream,
                                             const SearchProfiles& profiles, double ref_clock_hz,
                                             MeasuredTone& tone);

// With the offsets of the first record that applies, if any does.
MeasuredTone ApplyCorrection(const CorrectionTable& table, const MeasuredTone& tone, Temperature temperature);

}  // namespace vexo
