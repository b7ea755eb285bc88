#pragma once

#include "support/status.hpp"
#include "vexo/device.h"

namespace vexo {

inline constexpr std::int32_t kApiVersion = 14116;

// These do nothing with RC_Ok.
void RecordError(BootInfo& report, Status code);
void RecordWarning(BootInfo& report, Status code);

void Device_PrintBootInformation(const BootInfo& report);

}  // namespace vexo
