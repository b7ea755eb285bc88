/*
 * Builds the receiver's configuration record and turns it into the bytes that go to the
 * instrument. The modes share one area of the record, `mode_settings`, and each reads it through
 * its own Layout. Load and Store run the same Layout, one with a reader and one with a writer, so
 * the two cannot drift apart. Encode then sends the area as it stands, so a mode's settings must
 * be stored before it is called. Nothing here checks that the type given to Load is the one last
 * stored.
 */
#include "core/bus/rx_hardware_config.hpp"

#include "support/wire.hpp"

namespace vexo {
namespace {

constexpr std::size_t kModeSettingsOffset = 140;

// The layouts of the views of `mode_settings`. Their offsets count from the start of the record, as Encode's
// do, so a field has the same number here as on the wire: InModeSettings takes kModeSettingsOffset off each,
// and Encode puts `mode_settings` back at that offset, so the two shifts cancel.

// Sweeps and real-time spectra keep their frame combining at the same place.
void Layout(const auto& field, FrameCombining& combining) {
    // Bytes 146 and 147 are left out here on purpose of the callers: a sweep puts its index_report
    // at 146.
    field(140, combining.averaging_mode);
    field(141, combining.frame_detector);
    field(142, combining.average_count);
    field(144, combining.frame_count);
    field(148, combining.average_weight);
}

void Layout(const auto& field, SweepSettings& settings) {
    Layout(field, settings.combining);
    field(146, settings.index_report);
    field(152, settings.hop_bins);
    field(156, settings.bins_per_point);
    field(160, settings.hop_points);
    field(164, settings.bin_detector);
    field(165, settings.wide_samples);
    field(166, settings.bandwidth_divider);
    field(167, settings.window);
    field(168, settings.fft_size);
    field(172, settings.temperature_slope);
    field(176, settings.if_configuration);
}

// The same correction fields lie elsewhere in each mode, with offset_mode at 142 here, 144 for the
// power detector and 162 for real time. They therefore have no shared layout as FrameCombining
// has.
void Layout(const auto& field, IqStreamSettings& settings) {
    field(140, settings.data_format);
    field(142, settings.correction.offset_mode);
    field(143, settings.correction.qdc_mode);
    field(144, settings.correction.qdc_terms);
    field(150, settings.correction.offsets);
}

void Layout(const auto& field, PowerDetectorSettings& settings) {
    field(140, settings.detector);
    field(142, settings.detection_ratio);
    field(144, settings.correction.offset_mode);
    field(145, settings.correction.qdc_mode);
    field(146, settings.correction.qdc_terms);
    field(152, settings.correction.offsets);
}

// Close to the sweep layout but not equal to it: byte 168 is the window here and the start of
// fft_size there, and bin_detector is at 163 instead of 164. Loading with the wrong type gives
// wrong values and no error.
void Layout(const auto& field, RealTimeSettings& settings) {
    Layout(field, settings.combining);
    field(152, settings.fft_size);
    field(156, settings.valid_bins);
    field(160, settings.correction.offsets);
    field(162, settings.correction.offset_mode);
    field(163, settings.bin_detector);
    field(164, settings.bins_per_point);
    field(168, settings.window);
    field(169, settings.correction.qdc_mode);
    field(170, settings.correction.qdc_terms);
    field(176, settings.temperature_slope);
    field(180, settings.if_configuration);
}

// Lets the layouts above use offsets from the start of the record.
auto InModeSettings(auto access) {
    // Offset 152 becomes byte 12 of `mode_settings`. The accessor is captured by value because the
    // lambda outlives this function's parameter. Offsets below 140 would wrap, so a layout must
    // not name any.
    return [access](std::size_t offset, auto& value) { access(offset - kModeSettingsOffset, value); };
}

}  // namespace

template <typename Settings>
Settings RxHardwareConfig::Load() const {
    // Fields that the layout does not name keep the values of an empty Settings.
    Settings settings{};
    Layout(InModeSettings(WireReader(mode_settings)), settings);
    return settings;
}

template <typename Settings>
void RxHardwareConfig::Store(const Settings& settings) {
    // Layout takes its settings by non-const reference, since a reader has to fill them, so a
    // const argument needs this copy. The area is not cleared first.
    Settings fields = settings;
    Layout(InModeSettings(WireWriter(mode_settings)), fields);
}

// The template bodies are visible only in this source file, so other files can link just to the
// types listed here. A new mode needs a Layout and a line for both Load and Store.
template SweepSettings RxHardwareConfig::Load() const;
template IqStreamSettings RxHardwareConfig::Load() const;
template PowerDetectorSettings RxHardwareConfig::Load() const;
template RealTimeSettings RxHardwareConfig::Load() const;
template void RxHardwareConfig::Store(const SweepSettings&);
template void RxHardwareConfig::Store(const IqStreamSettings&);
template void RxHardwareConfig::Store(const PowerDetectorSettings&);
template void RxHardwareConfig::Store(const RealTimeSettings&);

// The fields that every mode shares, at their offsets in the record, and then the mode's 44 bytes whole.
// Bytes that no field names, such as 0 to 3, go out as 0.
RxRecordBytes Encode(const RxHardwareConfig& record) {
    RxRecordBytes bytes{};
    // Each field goes to its own offset, so the order of the lines is free. The offsets leave
    // level_db at 20 a single byte before if_gain_row at 21, so a wider member type would run into
    // its neighbour.
    const WireWriter field(bytes);
    field(4, record.hop_delay_us);
    field(8, record.dwell_us);
    field(14, record.input_select);
    field(15, record.output_kind);
    field(16, record.factory_byte16);
    field(17, record.factory_byte17);
    field(18, record.gain_state);
    field(20, record.level_db);
    field(21, record.if_gain_row);
    field(22, record.if_gain_column);
    field(23, record.first_gain_state);
    field(24, record.correction_flags);
    field(25, record.acquisition_kind);
    field(26, record.factory_byte26);
    field(27, record.aux_mode);
    field(32, record.center_freq);
    field(40, record.first_hop);
    field(48, record.last_hop);
    field(56, record.hop_step);
    field(64, record.trigger_code);
    field(65, record.continuous);
    field(66, record.trigger_option_a);
    field(67, record.trigger_option_b);
    field(68, record.repeat_count);
    field(70, record.trigger_option_c);
    field(71, record.trigger_option_d);
    field(72, record.trigger_delay_ticks);
    field(76, record.repeat_period_ticks);
    field(80, record.trigger_window_ticks);
    field(84, record.post_trigger_count);
    field(88, record.acquisition_samples);
    field(96, record.trigger_threshold);
    field(100, record.pre_trigger_count);
    field(104, record.ref_clock_millihertz);
    field(112, record.sync_mode);
    field(113, record.ref_clock_select);
    field(116, record.decimation);
    field(120, record.adc_clock_hz);
    field(128, record.bytes_per_read);
    field(132, record.payload_bytes);
    field(136, record.reads_per_hop);
    field(kModeSettingsOffset, record.mode_settings);
    return bytes;
}

// The defaults describe a complete sweep: from 300'000'000 to 6'000'000'000 in steps of
// 10'000'000, which is 571 hops with both ends counted. A caller that changes acquisition_kind
// must also store that mode's settings, or the area still holds those of the sweep.
RxHardwareConfig Device_InitHardwareConfigDefaults() {
    RxHardwareConfig record{
        .factory_byte17 = 0xFF,
        .gain_state = 4,
        .acquisition_kind = AcquisitionKind::kSweep,
        .factory_byte26 = 0xFF,
        .aux_mode = 1,
        .center_freq = 300'000'000,
        .first_hop = 300'000'000,
        .last_hop = 6'000'000'000,
        .hop_step = 10'000'000,
        .trigger_code = 2,
        .acquisition_samples = 2000,
        .ref_clock_millihertz = 10'000'000,
        .decimation = 1,
        .adc_clock_hz = 200'000'000,
        .bytes_per_read = 1024,
        .payload_bytes = 800,
    };
    // Three of these depend on each other: 800 hop_bins at 16 bins_per_point make 50 hop_points.
    // Changing one means changing another with it.
    record.Store(SweepSettings{
        .combining = {.frame_detector = FrameDetectorCode::kAveragingOnly,
                      .average_count = 1,
                      .frame_count = 1,
                      .average_weight = 1},
        .hop_bins = 800,
        .bins_per_point = 16,
        .hop_points = 50,
        .bin_detector = BinDetectorCode::kMaximum,
        .fft_size = 2048,
    });
    return record;
}

}  // namespace vexo
