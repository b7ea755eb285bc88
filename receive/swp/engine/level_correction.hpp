#pragma once

#include <cstdint>
#include <vector>

#include "core/calibration/rf_correction.hpp"
#include "core/device/device_core.hpp"
#include "receive/swp/engine/hop.hpp"
#include "receive/swp/engine/hop_table.hpp"
#include "receive/swp/engine/hop_trace.hpp"

namespace vexo {

// Turns a hop's levels into calibrated dBm. Each hop's correction is computed once after every change of
// temperature, and from then on only added.
class LevelCorrection {
public:
    explicit LevelCorrection(const HopSetup& setup);

    // Says in `trace.finite` whether the levels and the peak still are. A hop whose correction has to be
    // worked out with an offset that is not finite is not corrected, and is not finite either.
    void Apply(DeviceCore& core, const PacketInfo& packet, const HopGeometry& geometry, HopTrace& trace);

    // `point` counts through all of the instrument's hops. 0 dB where no hop has been corrected yet.
    float CorrectionDb(std::size_t point) const { return corrections_db_[point]; }

    // Of the latest computation.
    const RfTemperatureChoice& Temperatures() const { return temperatures_; }

private:
    bool IsDue(const HopBlock& block) const;
    // Whether it came out finite. One that did not is worked out again for the hop's next packet.
    bool SWP_ApplyFrequencyResponse(const DeviceCore& core, const PacketInfo& packet,
                                    const HopGeometry& geometry, float offset_db);

    double start_hz_;
    double step_hz_;
    std::vector<double> frequencies_hz_;
    HopCorrector corrector_;
    RfTemperatureChoice temperatures_;

    HopTable<float> corrections_db_;
    HopTable<std::uint8_t> up_to_date_{1};
    std::uint64_t computed_ = 0;  // since the temperature changed
};

// Volts per unit of a packet's samples, at the tuning of its hop. The corrections follow the packet's
// temperature from here on.
float SWP_ApplyRFCalibration(DeviceCore& core, const PacketInfo& packet, const HopGeometry& geometry);

}  // namespace vexo
