// The factory's calibration scans and production tests.

#include "vexo/cal.h"

#include <algorithm>

#include "api/device_object.hpp"
#include "api/guard.hpp"
#include "core/device/table_download.hpp"
#include "receive/factory/iq_scan.hpp"
#include "receive/factory/qdc_estimator.hpp"
#include "receive/factory/response_scans.hpp"
#include "receive/factory/station_sweeps.hpp"

using namespace vexo;

namespace {

// Like WithHandle, for a body that fills arrays of the scan's points. Without points they may be null.
template <typename Body>
Status WithScanArrays(DeviceObject* const* slot, Required arrays, Body&& body) {
    // The handle is checked alone first, since whether the arrays are required depends on the scan
    // stored in the device.
    return WithHandle(slot, {}, [&](DeviceObject& device) {
        // Only a configured scan can count as empty. Without a plan the arrays stay required, so
        // null arrays are turned down before the body runs. A plan of 0 points accepts null
        // arrays, and one of 51 points needs them all.
        const bool empty = device.scan.plan && device.scan.Points() == 0;
        // An empty Required list checks nothing, but the body still runs, so the scan function is
        // called even for 0 points.
        return Guarded(empty ? Required{} : arrays, [&] { return body(device, device.scan.Points()); });
    });
}

// A station learns no more of its sweep than the sizes of its arrays.
Status ConfigureSweep(DeviceObject& device, SWP_Profile profile, std::uint32_t& total_points,
                      std::uint32_t* hop_points = nullptr) {
    // The profile is a copy and serves as both input and output below, so the settings as adjusted
    // by the configuration are lost on return. The sweep state is the device's ordinary one, so
    // this replaces whatever sweep the host had configured.
    SWP_TraceInfo info{};
    // A failure returns from here, so neither size is written unless the configuration succeeded.
    VEXO_TRY(vexo::SWP_Configuration(device.core, device.sweep, profile, profile, info));
    if (hop_points != nullptr) *hop_points = info.HopPoints;
    total_points = info.TotalPoints;
    return RC_Ok;
}

}  // namespace

// Opens through the ordinary Device_Open, with the bus fixed to USB, and passes on a selection of
// the boot report. The handle is closed with Device_Close like any other.
int32_t Cal_DeviceOpen(DeviceObject** slot, uint32_t device_index, Cal_DeviceOpenInfo* info) {
    return Guarded({slot, info}, [&] {
        const DeviceOpenParams params{.BusKind = BusKind_USB};
        // Zeroed first, because an open that fails early leaves the device fields unfilled and
        // they are copied out all the same.
        BootInfo boot{};
        const Status status = Device_Open(slot, device_index, &params, &boot);
        *info = {.UID = boot.DeviceInfo.UID,
                 .Model = boot.DeviceInfo.Model,
                 .HardwareVersion = boot.DeviceInfo.HardwareVersion,
                 .MCUFirmwareVersion = boot.DeviceInfo.MCUFirmwareVersion,
                 .FPGAFirmwareVersion = boot.DeviceInfo.FPGAFirmwareVersion,
                 .BusSpeed = boot.BusSpeed,
                 .BusVersion = boot.BusVersion,
                 .APIVersion = boot.APIVersion};
        // Returned only after the copy, so a failed open still hands over as much of the identity
        // as was read. The slot is null in that case.
        return status;
    });
}

// The points written here size the arrays for the matching get, which takes no count of its own.
// The three kinds of scan share device.scan, so fetch the results of one before configuring
// another.
int32_t CAL_Configuration_IFResponse(DeviceObject** slot, const CAL_ScanParams* params, uint32_t* points) {
    return WithHandle(slot, {params, points}, [&](DeviceObject& device) {
        return vexo::CAL_Configuration_IFResponse(device.core, device.scan, *params, *points);
    });
}

// Unlike the RF and IQ gets, this one requires its arrays even when the scan has no points, and
// peak is a single value for the whole scan.
int32_t CAL_GetIFResponse(DeviceObject** slot, double* frequencies, float* levels, float* peak) {
    return WithHandle(slot, {frequencies, levels, peak}, [&](DeviceObject& device) {
        // The length comes from the stored scan and not from the host, so arrays sized for an
        // earlier, shorter scan would be overrun.
        const std::size_t points = device.scan.Points();
        return vexo::CAL_GetIFResponse(device.core, device.scan, {frequencies, points}, {levels, points},
                                       *peak);
    });
}

int32_t CAL_Configuration_RFResponse(DeviceObject** slot, const CAL_ScanParams* params, uint32_t* points) {
    return WithHandle(slot, {params, points}, [&](DeviceObject& device) {
        return vexo::CAL_Configuration_RFResponse(device.core, device.scan, *params, *points);
    });
}

int32_t CAL_GetRFResponse(DeviceObject** slot, double* frequencies, float* levels) {
    return WithScanArrays(slot, {frequencies, levels}, [&](DeviceObject& device, std::size_t points) {
        return vexo::CAL_GetRFResponse(device.core, device.scan, {frequencies, points}, {levels, points});
    });
}

int32_t CAL_Configuration_IQCaliBration(DeviceObject** slot, const CAL_ScanParams* params, uint32_t* points) {
    return WithHandle(slot, {params, points}, [&](DeviceObject& device) {
        return vexo::CAL_Configuration_IQCaliBration(device.core, device.scan, *params, *points);
    });
}

int32_t CAL_GetIQCalibration(DeviceObject** slot, double* frequencies, float* second_terms,
                             float* third_terms) {
    const Required arrays{frequencies, second_terms, third_terms};
    // All three arrays get the same length, so an index means the same scan point in each.
    return WithScanArrays(slot, arrays, [&](DeviceObject& device, std::size_t points) {
        return vexo::CAL_GetIQCalibration(device.core, device.scan, {frequencies, points},
                                          {second_terms, points}, {third_terms, points});
    });
}

int32_t CAL_GetIQStream(DeviceObject** slot, int16_t* in_phase, int16_t* quadrature) {
    return WithHandle(slot, {in_phase, quadrature}, [&](DeviceObject& device) {
        // Both arrays must hold VEXO_CAL_IQ_SAMPLES values whatever scan is configured. The
        // pointers carry no length, so a shorter array cannot be noticed here.
        return vexo::CAL_GetIQStream(device.core, device.scan, device.iqs,
                                     IqScanSamples(in_phase, VEXO_CAL_IQ_SAMPLES),
                                     IqScanSamples(quadrature, VEXO_CAL_IQ_SAMPLES));
    });
}

// Needs no handle, as the estimate is made from the stream alone.
int32_t CAL_QDC_GetOptParam(const IQStream* stream, CAL_QDCOptParam* result) {
    return Guarded({stream, result}, [&] { return vexo::CAL_QDC_GetOptParam(*stream, *result); });
}

int32_t CAL_Update_IFFreq(DeviceObject** slot, const int64_t* lo_frequencies, const int64_t* if_frequencies) {
    return WithHandle(slot, {lo_frequencies, if_frequencies}, [&](DeviceObject& device) {
        // A reference, so the copies below change the device's stored strategy itself, which
        // SendFreqStrategy then takes from the core.
        RxFreqStrategy& strategy = device.core.calibration.freq_strategy;
        // The number of values read is the size of the stored table, so each host array must be at
        // least as long as its table. The tables are overwritten before the transfer, so a failed
        // send leaves the new values in the core.
        std::copy_n(lo_frequencies, strategy.lo_hz.size(), strategy.lo_hz.begin());
        std::copy_n(if_frequencies, strategy.if_hz.size(), strategy.if_hz.begin());
        return SendFreqStrategy(device.core);
    });
}

int32_t CAL_Configuration_IFGain(DeviceObject** slot, double center_freq, double ref_level,
                                 uint8_t if_gain_column, uint8_t if_gain_row, uint32_t* points) {
    return WithHandle(slot, {points}, [&](DeviceObject& device) {
        return ConfigureSweep(
            device, IfGainProfile(device.core, center_freq, ref_level, if_gain_column, if_gain_row), *points);
    });
}

int32_t CAL_Configuration_FreqPrecision(DeviceObject** slot, double center_freq, uint32_t* points) {
    return WithHandle(slot, {points}, [&](DeviceObject& device) {
        return ConfigureSweep(device, FreqPrecisionProfile(device.core, center_freq), *points);
    });
}

int32_t CTest_SWP_Configuration(DeviceObject** slot, const CTest_SWPParams* params, uint32_t* hop_points,
                                uint32_t* total_points) {
    return WithHandle(slot, {params, hop_points, total_points}, [&](DeviceObject& device) {
        // ConfigureSweep takes the total before the hop size, the reverse of this function's own
        // parameters. Both are uint32_t, so mixing up the two names would compile.
        return ConfigureSweep(device, ProductionTestProfile(device.core, *params), *total_points, hop_points);
    });
}

int32_t CAL_GetFullTrace(DeviceObject** slot, double* frequencies, float* levels) {
    // Needed only because SWP_GetFullSweep takes it; the station never sees it.
    MeasAuxInfo aux{};
    return SWP_GetFullSweep(slot, frequencies, levels, &aux);
}

int32_t CAL_GetPartialTrace(DeviceObject** slot, double* frequencies, float* levels) {
    // Only the two array pointers are set, and whatever else the sweep writes into the record is
    // dropped on return.
    SWP_PartialRecord record{.Frequencies = frequencies, .Levels = levels};
    return SWP_GetPartialSweep_PM1(slot, &record);
}

int32_t CTest_DET_Configuration(DeviceObject** slot, uint32_t bus_timeout, uint32_t* points) {
    return WithHandle(slot, {points}, [&](DeviceObject& device) -> Status {
        DET_Profile profile{};
        DET_Info info{};
        // The defaults must come first, because they fill the profile and would overwrite a
        // timeout set before them.
        vexo::DET_ProfileDeInit(device.core, profile);
        profile.BusTimeout = bus_timeout;
        // The same profile goes in and out, so any adjusted settings are discarded. The station
        // keeps only the packet size, which is the length it needs for CTest_DET_GetTrace.
        VEXO_TRY(vexo::DET_Configuration(device.core, device.det, profile, profile, info));
        *points = info.PointsPerPacket;
        return RC_Ok;
    });
}

int32_t CTest_DET_GetTrace(DeviceObject** slot, float* power) {
    // DET_GetPowerStream insists on a scale, a trigger and an aux, so locals stand in for them.
    // The station gets the points without the scale that belongs to them.
    float scale = 0;
    TriggerInfo trigger{};
    MeasAuxInfo aux{};
    return DET_GetPowerStream(slot, power, &scale, &trigger, &aux);
}
