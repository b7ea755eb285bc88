// The real-time spectrum: configuring it, reading it and setting its mask.
#pragma once

#include <optional>
#include <span>

#include "receive/rta/profile.hpp"

namespace vexo {

// The sizes that the host was told to make its arrays for.
struct RtaRoom {
    std::uint32_t points_per_line;
    std::uint32_t lines;
    std::uint32_t fft_size;
};

// How the configuration in force cuts its lines into packets.
struct RtaLinePlan {
    std::uint32_t points_per_line;
    std::uint32_t lines_per_packet;
    std::uint32_t packets_per_frame;
    std::uint64_t lines_per_frame;  // 0 for a stream without end
};

struct RtaState {
    std::optional<RtaRoom> host_room;  // once a configuration has been applied
    RtaLinePlan lines{};
    std::uint64_t packets_delivered = 0;
    float level_offset_dbm = 0;
};

// `spectrum`, like the bitmap, has the size that the applied RTA_FrameInfo gives.
struct RtaOutputs {
    std::uint8_t* spectrum;
    RTA_PlotInfo& plot;
    TriggerInfo& trigger;
    MeasAuxInfo& aux;
};

void RTA_EZProfileDeInit(const DeviceCore& core, RTA_EZProfile& profile);

[[nodiscard]] Status RTA_Configuration(DeviceCore& core, RtaState& state, const RTA_Profile& in,
                                       RTA_Profile& out, RTA_FrameInfo& info);
[[nodiscard]] Status RTA_EZConfiguration(DeviceCore& core, RtaState& state, const RTA_EZProfile& in,
                                         RTA_EZProfile& out, RTA_FrameInfo& info);

[[nodiscard]] Status RTA_GetRealTimeSpectrum(DeviceCore& core, RtaState& state, const RtaOutputs& out,
                                             std::uint16_t* bitmap);
[[nodiscard]] Status RTA_GetRealTimeSpectrum_Raw(DeviceCore& core, RtaState& state, const RtaOutputs& out);

// The outputs have room for a value in every bin between the first point and the last.
[[nodiscard]] Status RTA_SpectrumMaskTrigger_SetMask(DeviceCore& core, RtaState& state,
                                                     std::span<const double> frequencies_hz,
                                                     std::span<const float> levels_dbm,
                                                     double* mask_frequencies_hz, float* mask_levels_dbm);

}  // namespace vexo
