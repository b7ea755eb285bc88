#pragma once

#include "core/device/device_core.hpp"
#include "transmit/sig/signal_source.hpp"
#include "transmit/vna/analyser.hpp"
#include "transmit/vsg/vector_generator.hpp"

// What a device handle points to: the part that all modes share, and the state of each.
struct DeviceObject {
    vexo::DeviceCore core;
    vexo::SigState sig;
    vexo::VsgState vsg;
    vexo::VnaState vna;
};
