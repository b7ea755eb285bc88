// Finding instruments on the network, and giving them addresses. None of it needs a handle.
#include "vexo/network.h"

#include <algorithm>

#include "api/guard.hpp"
#include "core/network/announcement.hpp"
#include "core/network/discovery.hpp"
#include "core/network/ip_setting.hpp"

using namespace vexo;

int32_t Device_GetNetworkDeviceList(uint8_t* count, NetworkDeviceRecord* list, uint8_t* address,
                                    uint8_t* mask) {
    return Guarded({count, list, address, mask}, [&]() -> Status {
        *count = 0;
        std::fill_n(list, VEXO_MAX_NETWORK_DEVICES, NetworkDeviceRecord{});

        Discovery found;
        VEXO_TRY(vexo::Device_GetNetworkDeviceList(found));
        *count = static_cast<uint8_t>(found.devices.size());
        std::ranges::copy(found.devices, list);
        std::ranges::copy(found.heard_on.address, address);
        std::ranges::copy(found.heard_on.mask, mask);
        return RC_Ok;
    });
}

int32_t Device_SetNetworkDeviceIP(uint64_t device_id, const uint32_t* new_address, const uint32_t* new_mask) {
    return Guarded({new_address, new_mask}, [&] {
        return vexo::Device_SetNetworkDeviceIP({device_id, *new_address, *new_mask});
    });
}

int32_t Device_SetNetworkDeviceIP_PM1(const uint32_t* current_address, const uint32_t* new_address,
                                      const uint32_t* new_mask) {
    return Guarded({current_address, new_address, new_mask}, [&] {
        return vexo::Device_SetNetworkDeviceIP_PM1(*current_address, *new_address, *new_mask);
    });
}

int32_t Device_GetIPAddr(uint8_t* addresses, uint8_t* masks, uint8_t* count) {
    return Guarded({addresses, masks, count}, [&]() -> Status {
        *count = 0;
        std::vector<IPConfig> announced;
        VEXO_TRY(Device_QueryIPConfig(announced));
        for (const IPConfig& entry : announced) {
            addresses = std::ranges::copy(entry.address, addresses).out;
            masks = std::ranges::copy(entry.mask, masks).out;
        }
        *count = static_cast<uint8_t>(announced.size());
        return RC_Ok;
    });
}
