#include "core/network/ip_setting.hpp"

#include <algorithm>

#include "core/network/discovery.hpp"

namespace vexo {
namespace {

constexpr std::uint16_t kIPSettingPort = 50003;

// Loopback leads to no instrument and takes seconds to try, so it serves only a host that has nothing else.
std::vector<LocalAddress> AddressesToTry() {
    auto addresses = Net_GetLocalIPv4Addresses().value_or(std::vector<LocalAddress>{});
    if (!std::ranges::all_of(addresses, &LocalAddress::loopback)) {
        std::erase_if(addresses, [](const LocalAddress& local) { return local.loopback; });
    }
    return addresses;
}

Status CodeOfReply(std::int8_t status) {
    if (status == 0) return RC_Ok;
    if (status < 0) return RC_NetSetIPNegStatusBase - status;
    // Statuses 1 and 2 share a code.
    return std::max<Status>(RC_NetSetIPStatusBase + status, RC_NetSetIPNoAnswer);
}

}  // namespace

Status Device_SetNetworkDeviceIP(const NetCfgRequest& request, const ExchangeTiming& timing) {
    for (const LocalAddress& local : AddressesToTry()) {
        UdpPort port(kIPSettingPort);
        const ExchangeContext context{port, local, request.device_id, timing};
        if (!port.Listen(local.interface) || !NetCfg_SendReliable(context, request)) continue;

        const auto status = NetCfg_ReceiveReliable(context);
        return status ? CodeOfReply(*status) : RC_NetReplyInvalid;
    }
    return RC_NetSetIPNoAnswer;
}

Status Device_SetNetworkDeviceIP_PM1(std::uint32_t current_address, std::uint32_t new_address,
                                     std::uint32_t new_mask) {
    Discovery found;
    VEXO_TRY(Device_GetNetworkDeviceList(found));
    const auto device = std::ranges::find(found.devices, current_address, &NetworkDeviceRecord::IPAddress);
    if (device == found.devices.end()) return RC_NetDeviceNotFound;
    return Device_SetNetworkDeviceIP({device->DeviceID, new_address, new_mask});
}

}  // namespace vexo
