/*
 * Turns the model code, the two firmware words and the hardware version of a DeviceInfo into facts
 * that the rest of the library can test by name. TraitsOf wraps the raw numbers in Model and
 * FirmwareVersion and passes them to one builder for each part of ModelTraits. The two option
 * tests stand apart and read only the hardware version. Nothing is stored between calls, so equal
 * input gives equal traits and call order does not matter.
 */
#include "core/bus/model_traits.hpp"

#include <algorithm>
#include <initializer_list>

namespace vexo {
namespace {

struct Model {
    bool In(int first, int last) const { return code >= first && code <= last; }
    bool Is(std::initializer_list<int> codes) const { return std::ranges::count(codes, code) != 0; }

    int code;
};

struct FirmwareVersion {
    explicit FirmwareVersion(std::uint32_t word) : line(Bits(word, 8, 8)), release(Bits(word, 0, 8)) {}

    // The two numbers count separately: an early release of a later line is older too.
    bool OlderThan(unsigned least_release) const { return line < kCurrentLine || release < least_release; }
    bool OnCurrentLine() const { return line == kCurrentLine; }

    static constexpr unsigned kCurrentLine = 55;
    unsigned line;
    unsigned release;
};

// The lists do not overlap, so the order of the tests is free. A code in none of them, such as 14,
// gives kUnknown rather than an error.
ModelFamily FamilyOf(Model model) {
    if (model.In(10, 13) || model.In(20, 23) || model.Is({60, 61, 70}) || model.In(90, 95)) {
        return ModelFamily::kA;
    }
    if (model.Is({33})) return ModelFamily::kB;
    if (model.In(53, 59)) return ModelFamily::kC;
    return model.Is({80}) ? ModelFamily::kD : ModelFamily::kUnknown;
}

// The codes with a factor above 1 are exactly those that ReceiverOf calls narrow_zero_if, so a new
// one of that kind needs an entry here too.
std::uint32_t HardwareDecimation(Model model) {
    if (model.Is({53, 55, 59})) return 16;
    return model.Is({58}) ? 4 : 1;
}

// Model 90 gets 50 MHz: the range starts at 91 here, but at 90 in NativeSampleRate.
std::int64_t HopClock(Model model) {
    if (model.Is({13, 23}) || model.In(91, 95)) return 90'000'000;
    return model.In(53, 59) ? 30'000'000 : 50'000'000;
}

Range<double> NativeSampleRate(Model model) {
    // Must come first: 56 and 57 also lie in 53 to 59, and would otherwise get the fixed rate, a
    // range whose ends are equal.
    if (model.Is({12, 13, 22, 23, 56, 57, 61}) || model.In(90, 95)) return {110e6, 130e6};
    return model.In(53, 59) ? Range{125e6, 125e6} : Range{100e6, 100e6};
}

std::uint8_t DefaultIfGainColumn(Model model) {
    if (model.In(90, 95)) return 4;
    return model.In(53, 59) ? 3 : 2;
}

ReceiverTraits ReceiverOf(Model model) {
    const bool zero_if = model.In(53, 59);
    const bool wide_zero_if = model.Is({54, 56, 57});
    const bool narrow_zero_if = zero_if && !wide_zero_if;
    // This set and the next overlap without one holding the other: 12 is only in this one, 20 only
    // in the next, 22 in both.
    const bool fast_adc = model.Is({12, 13, 22, 23}) || model.In(90, 95);
    const bool halves_hops = model.In(20, 23) || model.In(90, 95);
    return {
        .fitted = !model.Is({80}),
        .narrow_sweep_if = zero_if,
        .offsets_decimated_if = zero_if,
        .smooths_if_response = model.In(10, 13) || model.In(20, 23) || model.Is({90, 91, 92, 94, 95}),
        .corrects_iq = zero_if,
        .needs_iq_calibration = wide_zero_if,
        .tests_iq_at_open = model.In(53, 55),
        .settles_after_iq_start = model.Is({61}),
        .narrow_real_time_span = wide_zero_if,
        .hardware_decimation = HardwareDecimation(model),
        .hop_clock_hz = HopClock(model),
        .instrument_trace_points = static_cast<std::uint16_t>(fast_adc ? 760 : 800),
        .max_sweep_bandwidth_hz = narrow_zero_if ? 2.5e6 : 10e6,
        .native_sample_rate_hz = NativeSampleRate(model),
        .max_spare2 = static_cast<std::uint8_t>(fast_adc || model.Is({61}) ? 1 : 0),
        .default_rbw_hz = halves_hops ? 250e3 : 300e3,
        .default_bandwidth_divider = zero_if ? 2U : (halves_hops ? 1U : 0U),
        .default_iq_decimation = wide_zero_if ? 2U : 1U,
        .default_detector_decimation = narrow_zero_if ? 1U : 2U,
        .default_if_gain_column = DefaultIfGainColumn(model),
    };
}

TransmitterTraits TransmitterOf(Model model) {
    return {
        .generates_analogue_signals = model.In(30, 39) || model.In(50, 59) || model.In(80, 89),
        .plays_waveforms = model.In(50, 59) || model.In(80, 89),
        .has_level_calibration = model.Is({33, 80}) || model.In(53, 59),
        .has_network_analyser = model.Is({33}) || model.In(53, 59),
        .shares_receiver_clock = model.In(50, 59),
        .wideband = model.In(80, 89),
    };
}

FirmwareTraits FirmwareOf(FirmwareVersion mcu, FirmwareVersion fpga) {
    return {
        .old_if_tables = fpga.OlderThan(6) || mcu.OlderThan(15),
        .takes_hop_count = mcu.OnCurrentLine() && mcu.release > 25,
        .lacks_min_max_pairs = fpga.OnCurrentLine() && fpga.release < 3,
        .old_bootloader = mcu.OlderThan(26),
    };
}

// An option has two bits, of which exactly one is set when it is fitted.
bool HasOption(const DeviceInfo& info, unsigned first_bit) {
    // Equal bits mean not fitted, so a word of all ones reports no more options than a word of 0.
    return Bits(info.HardwareVersion, first_bit) != Bits(info.HardwareVersion, first_bit + 1);
}

}  // namespace

ModelTraits TraitsOf(const DeviceInfo& info) {
    const Model model{info.Model};
    return {
        .family = FamilyOf(model),
        .receiver = ReceiverOf(model),
        .transmitter = TransmitterOf(model),
        .firmware =
            FirmwareOf(FirmwareVersion(info.MCUFirmwareVersion), FirmwareVersion(info.FPGAFirmwareVersion)),
        .boot_image = model.In(51, 59) ? "IAP_BOOT_RUV.bin" : "IAP_BOOT_RUX.bin",
    };
}

// Bits 8 and 9: 0x0100 has the option, 0x0300 does not.
bool HasExtendedTriggers(const DeviceInfo& info) {
    return HasOption(info, 8);
}

bool HasExtendedSync(const DeviceInfo& info) {
    return HasOption(info, 10);
}

}  // namespace vexo
