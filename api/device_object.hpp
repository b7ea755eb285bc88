#pragma once

#include "core/device/device_core.hpp"

// What a device handle points to: the part that all modes share, and the state of each.
struct DeviceObject {
    vexo::DeviceCore core;
};
