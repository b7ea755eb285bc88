/**
 * @file
 * The signal source: every setting of the transmitter, and the stream of samples to it. Most hosts are
 * better served by the two narrower views of it, in vexo/asg.h and vexo/vsg.h.
 */
#ifndef VEXO_SIG_H
#define VEXO_SIG_H

#include "vexo/common.h"

/** What the transmitter does. Modes 2 and 4 are sweeps like 3 and 5; 6 and 7 go to it by number. */
enum SIG_Mode {
    SIG_Mode_Off = 0,            /**< No output. */
    SIG_Mode_CW = 1,             /**< One frequency at one level. */
    SIG_Mode_FrequencySweep = 3, /**< The frequency steps from start to stop. */
    SIG_Mode_LevelSweep = 5,     /**< The level steps from start to stop. */
    SIG_Mode_ManualCodes = 8     /**< One frequency, with the attenuators set by the host. */
};

/** What the transmitter plays. */
enum SIG_PlayMode {
    SIG_PlayMode_Stream = 1,     /**< Samples as they come from the host. */
    SIG_PlayMode_Once = 2,       /**< The waveform memory, once. */
    SIG_PlayMode_Continuous = 4, /**< The waveform memory, without end. */
    SIG_PlayMode_Repeated = 8,   /**< The waveform memory, `RepeatCount` times. */
    SIG_PlayMode_Carrier = 16    /**< No waveform. */
};

/** The settings of the transmitter. Fields named by a letter are the instrument's own, and passed to it. */
typedef struct SIG_Profile {
    double CWFreq;                 /**< Carrier frequency. The level is calibrated for this one. */
    double SweepStartFreq;         /**< First frequency of a frequency sweep. */
    double SweepStopFreq;          /**< Its last frequency. */
    double SweepStepFreq;          /**< Its step. */
    double OutputLevel;            /**< The level wanted. Comes back as the level achieved. */
    double LevelSweepStart;        /**< First level of a level sweep. */
    double LevelSweepStop;         /**< Its last level. */
    double LevelSweepStep;         /**< Its step, in dB. */
    double DwellTime;              /**< Time on each point of a sweep, in milliseconds. */
    double SampleClock;            /**< Clock of the DAC on models 80 to 89. All others run at 100 MHz. */
    double SampleWidth;            /**< In bits. A sample is 4 words at 8 or 12, 2 at 16, 18 or 24, else 1. */
    double RefClockFreq;           /**< Frequency of the reference clock. */
    uint32_t SyncMode;             /**< Reference synchronisation. Comes back as the state found, 0 or 1. */
    int32_t Mode;                  /**< A ::SIG_Mode, 0 to 8. */
    int32_t SubMode;               /**< 0 to 2; with `Mode` it chooses the signal path. */
    uint32_t PlayMode;             /**< A ::SIG_PlayMode. */
    uint32_t PlayParamP1;          /**< Only its low byte is sent. */
    uint32_t PlayParamP2;          /**< Passed to the instrument. */
    uint32_t RepeatCount;          /**< How often the waveform is played. */
    uint32_t PlayParamP3;          /**< Passed to the instrument. */
    uint32_t PlayParamP4;          /**< Passed to the instrument. */
    uint32_t DownloadStartAddress; /**< First sample of the waveform memory that a download writes. */
    uint32_t DownloadEndAddress;   /**< Last sample that it may write. */
    uint32_t PlayStartAddress;     /**< First sample played. */
    uint32_t PlayEndAddress;       /**< Last sample played, rounded up to a block of the memory. */
    int16_t OffsetLow;             /**< Low half of the offset word. */
    int16_t OffsetHigh;            /**< High half of the offset word. */
    uint16_t WordE;                /**< Passed to the instrument. */
    uint16_t WordF;                /**< Passed to the instrument. */
    double GainFactorI;            /**< Gain of I, from 0 to just under 256 in steps of 1/256. */
    double GainFactorQ;            /**< Gain of Q, likewise. */
    double CountG;                 /**< Sent as a 32-bit integer. */
    int32_t LevelCapSelector;      /**< 0 to 5. 1 and 5 keep the level within the receiver's `RefLevel`. */
    int32_t SelectorH;             /**< 0 to 4; the shape of a sweep. */
    int32_t SelectorJ;             /**< 0 to 3. */
    int32_t SelectorK;             /**< 0 to 3. */
    int32_t SelectorL;             /**< 0 or 1. */
    int32_t SelectorM;             /**< 0 or 1. */
    uint32_t ConfigurationOnly;    /**< 1 loads the settings; 0 also stops and starts the transmitter. */
    uint32_t Framing;              /**< 1 gives each transfer of samples a header and a tail; else 0. */
    uint8_t ManualCode0;           /**< First attenuator, 0 to 127 quarters of a dB. */
    uint8_t ManualCode1;           /**< Second attenuator. */
    uint8_t ManualCode2;           /**< Third attenuator. */
    uint8_t ManualFlag0;           /**< First of the attenuators' two switches, 0 or 1. */
    uint8_t ManualFlag1;           /**< The second switch. */
} SIG_Profile;
VEXO_ASSERT_SIZE(SIG_Profile, 224);

/**
 * Fills in the defaults, with which the output is off. `SelectorH`, `SelectorJ` and `SelectorK` have none
 * and are left as they are, so start from a record of zeros.
 */
VEXO_API int32_t SIG_ProfileDeInit(DeviceObject** slot, SIG_Profile* profile);

/**
 * Applies `in`, held to the model's limits, and reports the result in `out`, which may be the same record.
 * The attenuators come from the level calibration at the temperature last reported, and `out` has them in
 * its manual codes and flags; only ::SIG_Mode_ManualCodes takes those from `in`. `points` receives the
 * length of a sweep (a step below 1 counts as 1), 0 for one that runs backwards, and 1 in other modes.
 * The sizes set by SIG_UpdateHeaderTailSize() go back to 256 bytes.
 *
 * An infinity in a field that has limits is the limit on its side. The others, `LevelSweepStep`,
 * `SampleClock`, `RefClockFreq`, `GainFactorI`, `GainFactorQ` and `CountG`, go to the instrument as they
 * are, and must be finite.
 *
 * @return ::RC_InvalidConfiguration for a floating field that is NaN, or infinite without limits, with
 * nothing sent or written: no code of the signal source's own names a value that is none. Else
 * ::RC_BusTransferFailed if the instrument did not take the settings, with `out` and `points` written all
 * the same.
 */
VEXO_API int32_t SIG_Configuration(DeviceObject** slot, const SIG_Profile* in, SIG_Profile* out,
                                   uint32_t* points);

/**
 * Sends `bytes` of samples in one transfer, in a frame if the profile asks for that. A frame carries only
 * whole samples (see `SampleWidth`). The download address moves on even when the transfer fails.
 *
 * @return ::RC_NotSupported on Ethernet or for a negative count; ::RC_BusTransferFailed.
 */
VEXO_API int32_t SIG_SendIQStream(DeviceObject** slot, const void* data, int32_t bytes);

/**
 * Sets the size in bytes of a frame's header (20 to 16404) and tail (8 to 16392) until the next
 * configuration, and writes back the sizes applied.
 */
VEXO_API int32_t SIG_UpdateHeaderTailSize(DeviceObject** slot, uint32_t* header, uint32_t* tail);

/** Triggers the transmitter. @return ::RC_BusTransferFailed, or a socket code. */
VEXO_API int32_t SIG_BusTriggerStart(DeviceObject** slot);

/** Ends what SIG_BusTriggerStart() began, with the same codes. */
VEXO_API int32_t SIG_BusTriggerStop(DeviceObject** slot);

/**
 * Sends the instrument the attenuator table that its sweeps use, worked out for the temperature last
 * reported. Device_Open() does this once. When the instrument has warmed or cooled, call
 * Device_QueryDeviceState_Realtime() and then this.
 *
 * @return ::RC_BusTransferFailed if any of the table was not taken.
 */
VEXO_API int32_t SIG_DownloadCalibrationData(DeviceObject** slot);

#endif
