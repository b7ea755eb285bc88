// From a station's description of a scan to its points and the record that starts it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/bus/model_traits.hpp"
#include "core/bus/rx_hardware_config.hpp"
#include "core/calibration/strategy.hpp"
#include "vexo/cal.h"

namespace vexo {

inline constexpr std::uint16_t kScanTransferKb = 16;
inline constexpr std::uint16_t kScanPacketSize = kScanTransferKb * 1024;

inline constexpr std::uint32_t kIqBlockBytes = VEXO_CAL_IQ_SAMPLES * 2 * sizeof(std::int16_t);

// The RF scan looks for its tone in so many points about the middle of an acquisition.
inline constexpr std::uint32_t kRfSearchPoints = 11;

enum class ScanKind { kIfResponse, kRfResponse, kIqImbalance };

// Evenly spaced scan points.
struct ScanSegment {
    std::int64_t start_hz;
    std::int64_t step_hz;
    std::int64_t points;

    double FrequencyHz(std::int64_t index) const { return static_cast<double>(start_hz + index * step_hz); }
};

struct ScanPlan {
    ScanKind kind;
    std::vector<ScanSegment> segments;
    std::uint32_t points;  // of all segments
    RxHardwareConfig record;
};

// Each gives nothing for parameters that describe no scan of this instrument.
std::optional<ScanPlan> PlanIfScan(const CAL_ScanParams& params, const RxFreqStrategy& strategy);
std::optional<ScanPlan> PlanRfScan(const CAL_ScanParams& params, const RxFreqStrategy& strategy,
                                   const ReceiverTraits& receiver);
std::optional<ScanPlan> PlanIqScan(const CAL_ScanParams& params, const RxFreqStrategy& strategy);

}  // namespace vexo
