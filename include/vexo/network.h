/**
 * @file
 * Finding instruments on the local network and giving them addresses. None of this needs a handle.
 *
 * All of it works by UDP broadcast, so a firewall must admit ports 50000, 50002 and 50003. An instrument on
 * a foreign subnet is heard only where reverse-path filtering (`rp_filter`) lets its packets through.
 */
#ifndef VEXO_NETWORK_H
#define VEXO_NETWORK_H

#include "vexo/common.h"

/** The records that the list of Device_GetNetworkDeviceList() must have room for. */
#define VEXO_MAX_NETWORK_DEVICES 64

/** The most interfaces that one announcement can hold; Device_GetIPAddr() never reports more. */
#define VEXO_MAX_ANNOUNCED_INTERFACES 11

/** An instrument on the network, byte for byte as it describes itself. */
typedef struct NetworkDeviceRecord {
    uint64_t DeviceID;       /**< What Device_SetNetworkDeviceIP() knows it by. */
    uint8_t DeviceDataA[12]; /**< The instrument's own; passed on. */
    uint32_t IPAddress;      /**< Its current IPv4 address. */
    uint8_t DeviceDataB[8];  /**< The instrument's own; passed on. */
} NetworkDeviceRecord;
VEXO_ASSERT_SIZE(NetworkDeviceRecord, 32);

/**
 * Listens on all interfaces at once, for at most 2 s, and reports the first list of instruments heard.
 *
 * `list` must hold ::VEXO_MAX_NETWORK_DEVICES records; those from `*count` on are zeroed. `address` and
 * `mask` take four bytes each, in the order of the dotted form: the host's own address on the interface
 * that heard the list, and its subnet mask. On failure `*count` is 0 and those two are left as they are.
 *
 * @return ::RC_NetDiscoveryTimeout if nothing was heard, ::RC_NetReplyInvalid for a damaged list,
 * ::RC_NetReceiveFailed if no interface could be listened on, ::RC_NetIpconfigFailed if the system would
 * not name its interfaces.
 */
VEXO_API int32_t Device_GetNetworkDeviceList(uint8_t* count, NetworkDeviceRecord* list, uint8_t* address,
                                             uint8_t* mask);

/**
 * Gives the instrument with this NetworkDeviceRecord::DeviceID a new IPv4 address and subnet mask, whichever
 * subnet it is on now. Both values go to it as they lie in memory, like NetworkDeviceRecord::IPAddress.
 *
 * The host's addresses are tried in turn, and each that does not reach the instrument costs 4 s. The
 * instrument then has 12 s to reply.
 *
 * @return ::RC_NetSetIPNoAnswer if no interface reached it, or if it refused with status 1 or 2. Any other
 * refusal is ::RC_NetSetIPStatusBase plus a positive status, or ::RC_NetSetIPNegStatusBase plus the magnitude
 * of a negative one. ::RC_NetReplyInvalid if it took the request but its reply was lost: the address may
 * have changed all the same.
 */
VEXO_API int32_t Device_SetNetworkDeviceIP(uint64_t device_id, const uint32_t* new_address,
                                           const uint32_t* new_mask);

/**
 * Like Device_SetNetworkDeviceIP(), for the first instrument that Device_GetNetworkDeviceList() finds with
 * `*current_address` as its NetworkDeviceRecord::IPAddress.
 *
 * @return ::RC_NetDeviceNotFound if the list has no such instrument, or a code of either function.
 */
VEXO_API int32_t Device_SetNetworkDeviceIP_PM1(const uint32_t* current_address, const uint32_t* new_address,
                                               const uint32_t* new_mask);

/**
 * Waits at most 1 s for an instrument to announce its network interfaces.
 *
 * `addresses` and `masks` take four bytes for each of the `*count` interfaces, in the order of the dotted
 * form. `4 * VEXO_MAX_ANNOUNCED_INTERFACES` bytes each are always enough.
 *
 * @return ::RC_NetNoAnswer if nothing was heard, the announcement was malformed, or the port is taken.
 * `*count` is then 0 and the arrays are left as they are.
 */
VEXO_API int32_t Device_GetIPAddr(uint8_t* addresses, uint8_t* masks, uint8_t* count);

#endif
