/**
 * @file
 * Writing new firmware into an instrument, over USB only.
 *
 * Each function opens the instrument itself, so it must not be open elsewhere. `device_index` counts the USB
 * instruments from 0, as for Device_Open(). The call returns when the update is over and reports its progress
 * on standard output. The image goes to the instrument as it is: nothing checks that it suits the model.
 *
 * All give ::RC_FirmwareFileOpenFailed, before the instrument is opened, if the image cannot be read whole,
 * is empty, or is larger than its loader takes: 16 MiB for the microcontroller and the GNSS receiver, 64 MiB
 * for the FPGA. Then ::RC_Failed if the instrument cannot be opened, and ::RC_BusTransferFailed if a transfer
 * fails on the way. An update that failed part of the way leaves an incomplete image: run it again.
 */
#ifndef VEXO_FIRMWARE_H
#define VEXO_FIRMWARE_H

#include "vexo/common.h"

/** What Device_UpdateFirmware() updates. */
enum FirmwareTarget {
    FirmwareTarget_MCU = 0, /**< The microcontroller. */
    FirmwareTarget_FPGA = 1 /**< The FPGA. Any value but 0 means the same. */
};

/** Device_MCUFirmwareUpdate() or Device_FPGAFirmwareUpdate(), as the ::FirmwareTarget `target` says. */
VEXO_API int32_t Device_UpdateFirmware(uint32_t device_index, int32_t target, const char* path);

/**
 * Updates the microcontroller, which takes about three minutes. A transfer that fails is started afresh, for
 * ten attempts in all.
 *
 * An instrument with old firmware gets a new bootloader first, which must lie in the same folder as the
 * image: `IAP_BOOT_RUV.bin` for models 51 to 59, `IAP_BOOT_RUX.bin` for all others.
 *
 * The bootloader is told `path` and the image's size in decimal, and has room for 196 characters in all.
 *
 * @return Also ::RC_FirmwareFileOpenFailed if the path is too long or a bootloader image that is needed
 * cannot be read; nothing has been written then. ::RC_Failed if the instrument cannot be switched off and on.
 */
VEXO_API int32_t Device_MCUFirmwareUpdate(uint32_t device_index, const char* path);

/**
 * Erases the FPGA's flash memory and writes the image into it.
 *
 * @return Also ::RC_FirmwareStartFailed, ::RC_FirmwareEraseTimeout or ::RC_FirmwareFinishFailed, for the step
 * that failed.
 */
VEXO_API int32_t Device_FPGAFirmwareUpdate(uint32_t device_index, const char* path);

/**
 * Updates the GNSS receiver.
 *
 * @return Also ::RC_FirmwareStartFailed if the receiver refuses the update, and ::RC_FirmwareBlockRejected if
 * it refuses a part of the image.
 */
VEXO_API int32_t Device_GNSSFirmwareUpdate(uint32_t device_index, const char* path);

#endif
