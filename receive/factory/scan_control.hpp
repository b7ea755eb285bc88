// Starting the factory's scans, and what their readers share.
#pragma once

#include <cstdint>
#include <optional>

#include "core/device/device_core.hpp"
#include "receive/factory/scan_plan.hpp"

namespace vexo {

struct CalScanState {
    // Whether a scan of this kind was started, and no other mode has taken the receiver since.
    bool Runs(const DeviceCore& core, ScanKind kind) const {
        return plan && plan->kind == kind && plan->record.acquisition_kind == core.rx_config.acquisition_kind;
    }

    // What the host has sized its arrays by.
    std::size_t Points() const { return plan ? plan->points : 0; }

    std::optional<ScanPlan> plan;  // of the last scan, if it started
};

[[nodiscard]] Status CAL_Configuration_IFResponse(DeviceCore& core, CalScanState& scan,
                                                  const CAL_ScanParams& params, std::uint32_t& points);
[[nodiscard]] Status CAL_Configuration_RFResponse(DeviceCore& core, CalScanState& scan,
                                                  const CAL_ScanParams& params, std::uint32_t& points);
[[nodiscard]] Status CAL_Configuration_IQCaliBration(DeviceCore& core, CalScanState& scan,
                                                     const CAL_ScanParams& params, std::uint32_t& points);

// Makes one result of the codes of a scan's acquisitions.
class ScanSummary {
public:
    // RC_Ok if the scan goes on, else the code that ends it.
    [[nodiscard]] Status Note(Status acquisition);
    Status Result() const;

private:
    bool faulted_ = false;
    bool over_range_ = false;
    Status last_ = RC_Ok;
};

}  // namespace vexo
