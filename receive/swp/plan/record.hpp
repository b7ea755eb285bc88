// A sweep's share of the receiver record.
#pragma once

#include "core/device/device_core.hpp"
#include "receive/swp/plan/search.hpp"

namespace vexo {

// Reads are whole multiples of this, and so is the link's transfer size.
inline constexpr std::uint16_t kSweepPacketSize = 1024;

// The first and last frequency that the instrument tunes to, in whole Hz.
Range<double> TuningRange(const SWP_Profile& profile, const HopPlan& hops);

// The format of the samples that the instrument sends for the host's FFT.
IQDataFormat RawSampleFormat(const HopPlan& hops);

// Writes all but the gain, the dwell and the temperature slope. A frame's bytes have to fit in 32 bits.
void WriteSweepRecord(const DeviceCore& core, const SWP_Profile& profile, const HopPlan& hops,
                      const FrameCombining& combining, RxHardwareConfig& record);

}  // namespace vexo
