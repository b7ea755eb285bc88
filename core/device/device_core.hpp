#pragma once

#include "core/bus/bus.hpp"
#include "core/bus/model_traits.hpp"
#include "core/calibration/amplitude_tracking.hpp"
#include "core/calibration/receiver_calibration.hpp"
#include "core/device/profile_limits.hpp"
#include "dsp/host_timings.hpp"

namespace vexo {

// What all modes of one open instrument share. It knows none of them.
struct DeviceCore {
    std::int64_t AdcRateHz() const { return calibration.freq_strategy.AdcRateHz(); }
    std::int64_t HalfAdcRateHz() const { return calibration.freq_strategy.half_adc_rate_hz; }
    double TickSeconds() const { return 1 / static_cast<double>(HalfAdcRateHz()); }

    Bus bus;

    // Settled at open.
    ModelTraits traits{};
    ProfileLimits limits{};
    HostTimings timings;
    CalFileLocation cal_files;
    ReceiverCalibration calibration;

    // The latest that a query or a packet has told.
    DeviceInfo info{};
    DeviceState state{};
    PacketInfo last_packet{};

    // The last receive configuration, of whichever mode.
    RxHardwareConfig rx_config = Device_InitHardwareConfigDefaults();
    bool rx_configured = false;
    double rx_ref_level_dbm = 0;
    AmplitudeTracking amplitude;
};

}  // namespace vexo
