#pragma once

#include "core/calibration/correction_table.hpp"
#include "core/device/device_core.hpp"
#include "receive/det/power_detector.hpp"
#include "receive/factory/scan_control.hpp"
#include "receive/iqs/iq_stream.hpp"
#include "receive/rta/real_time_spectrum.hpp"
#include "receive/swp/sweep.hpp"
#include "transmit/sig/signal_source.hpp"
#include "transmit/vna/analyser.hpp"
#include "transmit/vsg/vector_generator.hpp"

// What a device handle points to: the part that all modes share, and the state of each.
struct DeviceObject {
    vexo::DeviceCore core;
    vexo::SweepState sweep;
    vexo::IqsState iqs;
    vexo::DetState det;
    vexo::RtaState rta;
    vexo::CorrectionTable meas_correction;
    vexo::CalScanState scan;
    vexo::SigState sig;
    vexo::VsgState vsg;
    vexo::VnaState vna;
};
