#pragma once

#include <cstdint>

#include "transmit/sig/signal_source.hpp"
#include "transmit/vsg/profile.hpp"

namespace vexo {

struct VsgState {
    VSG_PrivateParam private_param = DefaultVsgPrivateParam();
    std::uint32_t start_address = 0;  // of the series of downloads under way
};

void VSG_UpdatePrivateParam(SigState& source, VsgState& generator, const VSG_PrivateParam& params);

[[nodiscard]] Status VSG_Configuration(DeviceCore& core, SigState& source, const VsgState& generator,
                                       const VSG_Profile& in, VSG_Profile& out);

[[nodiscard]] Status VSG_Download_SetStartAddress(DeviceCore& core, SigState& source, VsgState& generator,
                                                  std::uint32_t address);

}  // namespace vexo
