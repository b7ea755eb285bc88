// An acknowledged transfer over broadcasts, the same in both directions:
//
//     sender                        receiver
//       data                  -->
//                             <--   data acknowledgement
//       completion            -->
//                             <--   completion acknowledgement, three times
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "core/network/exchange_packet.hpp"
#include "core/network/udp_port.hpp"

namespace vexo {

// Tests shorten these.
struct ExchangeTiming {
    std::chrono::milliseconds resend_after{1000};
    std::chrono::milliseconds reply_timeout{12000};
};

// The host's end of an exchange with one instrument.
struct ExchangeContext {
    UdpPort& port;
    LocalAddress local;
    std::uint64_t device_id = 0;
    ExchangeTiming timing;
};

// True once the instrument has acknowledged both the request and its completion.
[[nodiscard]] bool NetCfg_SendReliable(const ExchangeContext& context, const NetCfgRequest& request);

// The status in the instrument's reply. Nothing if no reply came, or if it was never completed.
std::optional<std::int8_t> NetCfg_ReceiveReliable(const ExchangeContext& context);

}  // namespace vexo
