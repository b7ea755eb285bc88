// The peak searches.

#include "vexo/meas.h"

#include "api/device_object.hpp"
#include "api/guard.hpp"
#include "receive/meas/full_span_search.hpp"

using namespace vexo;

int32_t MEAS_PeakSearch(DeviceObject** slot, const SWP_Profile* in, SWP_Profile* out, double* peak_freq,
                        float* peak_power) {
    return WithHandle(slot, {in, out, peak_freq, peak_power}, [&](DeviceObject& device) {
        return vexo::MEAS_PeakSearch(device.core, device.sweep, *in, *out, *peak_freq, *peak_power);
    });
}

int32_t MEAS_FullSpanPeakSearch(DeviceObject** slot, uint32_t mode, SWP_Profile* swp, SWP_Profile* swp_out,
                                IQS_Profile* iqs, IQS_Profile* iqs_out, double* peak_freq,
                                double* peak_power) {
    const Required pointers{swp, swp_out, iqs, iqs_out, peak_freq, peak_power};
    return WithHandle(slot, pointers, [&](DeviceObject& device) -> Status {
        const CorrectionTable& table = device.meas_correction;
        MeasuredTone tone{};
        VEXO_TRY(vexo::MEAS_FullSpanPeakSearch(device.core, device.sweep, device.iqs,
                                               {*swp, *swp_out, *iqs, *iqs_out}, table.ref_clock_hz, tone));
        if (mode == MEAS_Mode_Corrected) tone = ApplyCorrection(table, tone, device.core.state.Temperature);
        *peak_freq = tone.frequency_hz;
        *peak_power = tone.power_dbm;
        return RC_Ok;
    });
}

int32_t MEAS_LoadFile_CorrectData(DeviceObject** slot) {
    return WithHandle(slot, {}, [](DeviceObject& device) {
        return CalFile_LoadCorrection(device.core.cal_files, device.meas_correction);
    });
}
