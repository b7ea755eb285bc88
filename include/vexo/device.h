/**
 * @file
 * Opening, closing and asking about an instrument.
 */
#ifndef VEXO_DEVICE_H
#define VEXO_DEVICE_H

#include "vexo/common.h"

/** The link to an instrument. */
enum BusKind {
    BusKind_USB = 0,      /**< USB. */
    BusKind_Ethernet = 3, /**< One TCP connection. */
    BusKind_Virtual = 7   /**< No instrument: instructions are printed, and sweeps and IQ blocks made up. */
};

/** Where to find an instrument. All but `BusKind` is for Ethernet only. */
typedef struct DeviceOpenParams {
    uint32_t BusKind;    /**< A ::BusKind. */
    uint32_t Reserved1;  /**< Not read. */
    uint32_t IPv6;       /**< 0 for an IPv4 address, anything else for IPv6. */
    uint8_t Address[16]; /**< In network order, as `inet_pton` writes it. IPv4 takes the first four. */
    uint16_t Port;       /**< TCP port, in the host's byte order. */
    uint32_t Reserved2;  /**< Not read. */
    uint32_t
        ConnectTimeout; /**< Milliseconds to connect, and for each later answer. 1 to 100000, else 25000. */
} DeviceOpenParams;
VEXO_ASSERT_SIZE(DeviceOpenParams, 40);

/** The most errors, and the most warnings, that a ::BootInfo holds. */
#define VEXO_MAX_BOOT_CODES 7

/** What happened while an instrument was opened. */
typedef struct BootInfo {
    struct DeviceInfo DeviceInfo;              /**< The instrument, once the open got far enough to ask. */
    uint32_t BusSpeed;                         /**< As the instrument reports it. */
    uint32_t BusVersion;                       /**< As the instrument reports it. */
    uint32_t APIVersion;                       /**< The result of Get_APIVersion(). */
    int32_t ErrorCodes[VEXO_MAX_BOOT_CODES];   /**< Why steps failed; more exact than the open's result. */
    int32_t ErrorCount;                        /**< Entries used in `ErrorCodes`. */
    int32_t WarningCodes[VEXO_MAX_BOOT_CODES]; /**< Calibration files that were generic or missing. */
    int32_t WarningCount;                      /**< Entries used in `WarningCodes`. */
} BootInfo;
VEXO_ASSERT_SIZE(BootInfo, 104);

#endif
