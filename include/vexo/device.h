/**
 * @file
 * Opening and closing an instrument, asking about it, and its services.
 *
 * A getter whose name ends in `_Realtime` asks the instrument. Its plain twin returns what the last packet or
 * query brought, and costs nothing.
 *
 * Over Ethernet an answer that the instrument sends without being asked is passed over, and later queries get
 * their own answers. Only one that comes after the next query has gone out is taken for that query's answer.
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
    uint32_t BusKind;        /**< A ::BusKind. */
    uint32_t Reserved1;      /**< Not read. */
    uint32_t IPv6;           /**< 0 for an IPv4 address, anything else for IPv6. */
    uint8_t Address[16];     /**< In network order, as `inet_pton` writes it. IPv4 takes the first four. */
    uint16_t Port;           /**< TCP port, in the host's byte order. */
    uint32_t Reserved2;      /**< Not read. */
    uint32_t ConnectTimeout; /**< Milliseconds to connect, and for each answer. 1 to 100000, else 25000. */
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

/**
 * Powers an instrument on, loads its calibration files and sends it its tables. No mode is configured yet.
 *
 * The files are looked for in a folder `CalFile` beside the library, or else beside the program.
 * `device_index` counts USB instruments from 0, in the order of their ports; other links ignore it.
 *
 * @return 0, or ::RC_IQCalFileMissing with a device that is open and usable. With any other code the slot
 * is empty and nothing is left to close: ::RC_Failed if there is no link, ::RC_RFCalFileMissing or
 * ::RC_IFCalFileMissing, ::RC_StrategyDownloadFailed, ::RC_BusTransferFailed, or a code of the IQ self-test.
 */
VEXO_API int32_t Device_Open(DeviceObject** slot, uint32_t device_index, const DeviceOpenParams* params,
                             BootInfo* boot_info);

/** Lets go of the instrument, even one that has gone away, and empties the slot. */
VEXO_API int32_t Device_Close(DeviceObject** slot);

/** Prints the report on standard output. Three of its lines hold a full-width colon, encoded in GBK. */
VEXO_API int32_t Device_PrintBootInformation(const BootInfo* boot_info);

/** Gives the host's local time, and prints it too unless `print` is 0. */
VEXO_API int32_t Device_GetLocalTime(uint32_t* hour, uint32_t* minute, uint32_t* second, int32_t print);

/** Tells who the instrument is. */
VEXO_API int32_t Device_QueryDeviceInfo(DeviceObject** slot, DeviceInfo* info);

/** Asks who the instrument is. `info` is written even if the query fails. */
VEXO_API int32_t Device_QueryDeviceInfo_Realtime(DeviceObject** slot, DeviceInfo* info);

/** Tells the instrument's last known state. */
VEXO_API int32_t Device_QueryDeviceState(DeviceObject** slot, DeviceState* state);

/** Asks for the instrument's state. If the query fails, `state` gets the last known one. */
VEXO_API int32_t Device_QueryDeviceState_Realtime(DeviceObject** slot, DeviceState* state);

/** Tells the instrument's UID and the 32 bits that extend it. */
VEXO_API int32_t Device_GetFullUID(DeviceObject** slot, uint64_t* uid, uint32_t* extension);

/** For Device_SetSysPowerState(). */
enum SysPowerState {
    SysPowerState_On = 0, /**< Powered. Any value but 1 means this. */
    SysPowerState_Off = 1 /**< Powered down; the link stays up. */
};

/** Switches the instrument's power to a ::SysPowerState. Any failure is ::RC_DeviceNotReady. */
VEXO_API int32_t Device_SetSysPowerState(DeviceObject** slot, uint32_t state);

/** For Device_SetFanState(). */
enum FanState {
    FanState_On = 0,       /**< Always running. Any value but 1 and 2 means this. */
    FanState_Off = 1,      /**< Running only above 160 degrees Celsius. */
    FanState_Automatic = 2 /**< Running above a given temperature. */
};

/**
 * Sets the fan to a ::FanState. `temperature` is for ::FanState_Automatic, in degrees Celsius from -40 to
 * 160; a value beyond, an infinity too, is taken as the nearer bound. A NaN is ::RC_InvalidConfiguration,
 * with nothing sent, since no code of the fan's own names it. Any other failure is ::RC_DeviceNotReady.
 */
VEXO_API int32_t Device_SetFanState(DeviceObject** slot, uint32_t state, float temperature);

/**
 * Adds `values[i]` dB at `frequencies[i]`, interpolated between them, to the levels of every receive mode:
 * for a cable or an antenna, say. The frequencies must ascend, and only the first 100 points count. A `count`
 * or an `enable` of 0 switches it off. Configure the mode afterwards: one that is running takes it up only
 * when the instrument's temperature next moves. The name is spelt this way.
 *
 * @return ::RC_InvalidConfiguration, with the compensation before kept, if a frequency or a value among the
 * points that count is not finite: the call has no code of its own for that.
 */
VEXO_API int32_t Devcie_SetFreqResponseCompensation(DeviceObject** slot, uint8_t enable,
                                                    const double* frequencies, const float* values,
                                                    uint8_t count);

/**
 * Measures the reference clock against `count` pulses that come `interval` seconds apart. They are taken from
 * trigger source 9 if `trigger_select` is 1, and else from the trigger input. `*ref_clock` is 10 MHz for an
 * exact clock. With `write` 1 it becomes the default `RefClockFreq`, in the instrument's own RF file too, if
 * it lies within 9,999,000 and 10,001,000 Hz, the range that an open takes. A clock beyond an end by no more
 * than the rounding of the arithmetic, a few parts in 10^16, is that end.
 *
 * This uses the IQ stream, with its time-out of 2 s for each pulse. Configure again afterwards.
 *
 * Time stamps count in 64 bits and wrap. A pulse is later than the one before when its time stamp is ahead by
 * less than 2^63 ticks, across a wrap too.
 *
 * @return A code of IQS_Configuration() or IQS_GetIQStream_PM1(), and ::RC_PacketMismatch if a pulse's time
 * stamp is not later than the one before. With the result delivered, ::RC_RFCalFileMissing if the file could
 * not be written. ::RC_InvalidConfiguration, which no code of the measurement's own could say, means one of
 * two things, and `*ref_clock` tells which:
 * - Left as it was: nothing was measured. Either `count` is below 2 or `interval` is not positive and
 *   finite, and nothing was sent; or the pulses were counted, but `interval` is so short that the clock
 *   comes out infinite.
 * - Written: only with `write` 1. The clock was measured, and is delivered, but lies beyond that range, so
 *   the file and the default keep the one before.
 *
 * No NaN is ever written there: set `*ref_clock` to NaN before the call to tell the two apart.
 */
VEXO_API int32_t Device_CalibrateRefClock(DeviceObject** slot, uint32_t trigger_select, double interval,
                                          uint64_t count, int8_t write, double* ref_clock);

/**
 * Turns a measured IF response into a flatness table for a calibration file. `response` holds 2048 values in
 * dB, lowest frequency first. `table` gets their 2048 inverse amplitudes, centre frequency first, scaled so
 * that the smallest is 1.
 */
VEXO_API int32_t Device_GenerateLinearIFCalibration(const float* response, float* table);

/** What the GNSS receiver knows. Date and time are UTC. */
typedef struct GNSSInfo {
    uint32_t Latitude;     /**< As the receiver reports it. */
    uint32_t Longitude;    /**< As the receiver reports it. */
    uint16_t Altitude;     /**< As the receiver reports it. */
    uint8_t Satellites;    /**< How many it sees. */
    uint8_t StatusBit1;    /**< Bit 1 of `DeviceState.GNSSFlags`. */
    uint8_t StatusBit0;    /**< Bit 0 of `DeviceState.GNSSFlags`. */
    uint32_t DOCXOMode;    /**< As Device_GetDOCXOWorkMode() gives it. */
    uint32_t AntennaState; /**< As Device_GetGNSSAntennaState() gives it. */
    uint16_t Hour;         /**< 0 to 23. */
    uint16_t Minute;       /**< 0 to 59. */
    uint16_t Second;       /**< 0 to 60. */
    uint16_t Year;         /**< 2000 to 2099. */
    uint16_t Month;        /**< 1 to 12. */
    uint16_t Day;          /**< 1 to 31. */
} GNSSInfo;
VEXO_ASSERT_SIZE(GNSSInfo, 36);

/** Tells the last known position and time. The altitude is that of the last data packet. */
VEXO_API int32_t Device_GetGNSSInfo(DeviceObject** slot, GNSSInfo* info);

/** Asks for position and time. The plain getters do not learn from this. */
VEXO_API int32_t Device_GetGNSSInfo_Realtime(DeviceObject** slot, GNSSInfo* info);

/** Tells the altitude of the last data packet. */
VEXO_API int32_t Device_GetGNSSAltitude(DeviceObject** slot, uint16_t* altitude);

/** Asks for the altitude. */
VEXO_API int32_t Device_GetGNSSAltitude_Realtime(DeviceObject** slot, uint16_t* altitude);

/** Gives the eight satellite-date bytes of the last data packet. */
VEXO_API int32_t Device_GetGNSS_SatDate(DeviceObject** slot, uint8_t* sat_date);

/** Asks for the eight satellite-date bytes. That takes two queries, so a failure may leave four written. */
VEXO_API int32_t Device_GetGNSS_SatDate_Realtime(DeviceObject** slot, uint8_t* sat_date);

/** Takes the `GNSSTime` of a ::DeviceState or a ::MeasAuxInfo apart. */
VEXO_API int32_t Device_AnysisGNSSTime(double time, uint16_t* hour, uint16_t* minute, uint16_t* second,
                                       uint16_t* year, uint16_t* month, uint16_t* day);

/** Sets the GNSS antenna's state, 0 or 1. Any failure is ::RC_DeviceNotReady. */
VEXO_API int32_t Device_SetGNSSAntennaState(DeviceObject** slot, uint32_t state);

/** Tells the GNSS antenna's last known state. */
VEXO_API int32_t Device_GetGNSSAntennaState(DeviceObject** slot, uint32_t* state);

/** Asks for the GNSS antenna's state. Any failure is ::RC_BusTransferFailed. */
VEXO_API int32_t Device_GetGNSSAntennaState_Realtime(DeviceObject** slot, uint32_t* state);

/** Sets the disciplined oscillator's mode, 0 or 1. Any failure is ::RC_DeviceNotReady. */
VEXO_API int32_t Device_SetDOCXOWorkMode(DeviceObject** slot, uint32_t mode);

/** Tells the disciplined oscillator's last known mode. */
VEXO_API int32_t Device_GetDOCXOWorkMode(DeviceObject** slot, uint32_t* mode);

/** Asks for the disciplined oscillator's mode. Any failure is ::RC_BusTransferFailed. */
VEXO_API int32_t Device_GetDOCXOWorkMode_Realtime(DeviceObject** slot, uint32_t* mode);

/**
 * Gives an instrument that is open over Ethernet a new address. With `mode` 0, `address` and `mask` point to
 * one IPv4 word each, which are sent as they are. With any other, `address` points to 16 bytes and `mask` may
 * be null.
 *
 * @return The instrument's own status, a socket code, or ::RC_NotSupported on other links.
 */
VEXO_API int32_t Device_SetIPAddr(DeviceObject** slot, int32_t mode, const uint32_t* address,
                                  const uint32_t* mask);

/** Another name for Device_SetIPAddr(). */
VEXO_API int32_t Device_ChangeIPAddr(DeviceObject** slot, int32_t mode, const uint32_t* address,
                                     const uint32_t* mask);

/**
 * Has the instrument restart its network. It does not answer: close the device, and open it again later.
 * ::RC_NotSupported on links other than Ethernet.
 */
VEXO_API int32_t Device_RestartNetwork(DeviceObject** slot);

/** Like Device_RestartNetwork(), for the whole instrument. */
VEXO_API int32_t Device_Reboot(DeviceObject** slot);

#endif
