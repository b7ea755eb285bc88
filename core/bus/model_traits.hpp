// What model codes and firmware versions mean. No other file compares either with a number.
#pragma once

#include <cstdint>

#include "support/numeric.hpp"
#include "vexo/common.h"

namespace vexo {

enum class ModelFamily { kA, kB, kC, kD, kUnknown };

struct ReceiverTraits {
    bool fitted;
    bool narrow_sweep_if;  // a sweep decimates by 2 at least, and uses less of each hop at wide bandwidths
    bool offsets_decimated_if;  // below the full clock, its IF is off centre
    bool smooths_if_response;   // wide resolution bandwidths use a smoothed IF table
    bool corrects_iq;           // a zero-IF receiver: it has offset modes, QDC and an IQ calibration file
    bool needs_iq_calibration;
    bool tests_iq_at_open;
    bool settles_after_iq_start;
    bool narrow_real_time_span;  // fewer valid bins at a decimation of 2

    std::uint32_t hardware_decimation;      // applied on top of the decimation that the host sees
    std::int64_t hop_clock_hz;              // the origin of the hop grid
    std::uint16_t instrument_trace_points;  // usable bins on each side of a 2048-point FFT
    double max_sweep_bandwidth_hz;
    Range<double> native_sample_rate_hz;
    std::uint8_t max_spare2;

    double default_rbw_hz;
    std::uint32_t default_bandwidth_divider;
    std::uint32_t default_iq_decimation;  // also the real-time spectrum's
    std::uint32_t default_detector_decimation;
    std::uint8_t default_if_gain_column;
};

struct TransmitterTraits {
    bool generates_analogue_signals;
    bool plays_waveforms;
    bool has_level_calibration;
    bool has_network_analyser;
    bool shares_receiver_clock;
    bool wideband;  // a settable sample clock, eight samples to an address word, three attenuators
};

struct FirmwareTraits {
    bool old_if_tables;        // a leading unity table, and fewer fractional bits
    bool takes_hop_count;      // in place of the hop step, and reports no usable hop width
    bool lacks_min_max_pairs;  // in its detectors
    bool old_bootloader;       // an update of the microcontroller must replace it first
};

struct ModelTraits {
    ModelFamily family;
    ReceiverTraits receiver;
    TransmitterTraits transmitter;
    FirmwareTraits firmware;
    const char* boot_image;  // the file that holds the microcontroller's bootloader
};

ModelTraits TraitsOf(const DeviceInfo& info);

// Options that the hardware version tells of.
bool HasExtendedTriggers(const DeviceInfo& info);  // trigger sources 7 and 9
bool HasExtendedSync(const DeviceInfo& info);      // synchronisation mode 2

}  // namespace vexo
