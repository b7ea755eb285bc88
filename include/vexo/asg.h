/**
 * @file
 * The analogue signal generator: a carrier that stands still, or sweeps in frequency or in level.
 */
#ifndef VEXO_ASG_H
#define VEXO_ASG_H

#include "vexo/common.h"

/** What the generator does. Any other value turns it off. */
enum ASG_GeneratorMode {
    ASG_GeneratorMode_Off = 0,            /**< No output. */
    ASG_GeneratorMode_CW = 1,             /**< One frequency at one level. */
    ASG_GeneratorMode_FrequencySweep = 2, /**< The frequency steps from start to stop. */
    ASG_GeneratorMode_LevelSweep = 3      /**< The level steps from start to stop. */
};

/** The settings of the generator. */
typedef struct ASG_Profile {
    double CWFreq;             /**< Carrier frequency. */
    double OutputLevel;        /**< The level wanted. Comes back as the level achieved. */
    double SweepStartFreq;     /**< First frequency of a frequency sweep. */
    double SweepStopFreq;      /**< Its last frequency. */
    double SweepStepFreq;      /**< Its step. */
    double LevelSweepStart;    /**< First level of a level sweep. */
    double LevelSweepStop;     /**< Its last level. */
    double LevelSweepStep;     /**< Its step, in dB. */
    double DwellTime;          /**< Time on each point of a sweep. */
    double RefClockFreq;       /**< Frequency of the reference clock. */
    uint32_t SyncMode;         /**< Reference synchronisation. Comes back as the state found, 0 or 1. */
    uint32_t LevelCapSelector; /**< 0 to 5. 1 and 5 keep the level within the receiver's `RefLevel`. */
    uint32_t GeneratorMode;    /**< An ::ASG_GeneratorMode. */
    uint32_t SweepShape;       /**< 0 to 2; passed to the instrument. */
    uint32_t SelectorJ;        /**< 0 to 3; passed to the instrument. */
    uint32_t SelectorK;        /**< 0 to 3; passed to the instrument. */
} ASG_Profile;
VEXO_ASSERT_SIZE(ASG_Profile, 104);

/**
 * Fills in the defaults, with which the output is off. They are the same for every device, so `slot` is not
 * read: it may be null, or a slot that no device is open in.
 */
VEXO_API int32_t ASG_ProfileDeInit(DeviceObject** slot, ASG_Profile* profile);

/**
 * Applies `in` and reports the result in `out`, which may be the same record, and the length of the sweep
 * in `points`. A receive mode may be running. Models 50 to 59 have one clock for both halves: once their
 * receiver has been configured, its `RefClockFreq` and `SyncMode` serve in place of the profile's.
 *
 * An infinity is the limit on its side, as in SIG_Configuration(), except in `LevelSweepStep` and
 * `RefClockFreq`, which have none.
 *
 * @return ::RC_ModelNotSupported on a model without a transmitter; ::RC_InvalidConfiguration for a floating
 * field that is NaN, or infinite without limits, with nothing sent or written: none of the generator's own
 * codes fits a value that is none. Else as SIG_Configuration().
 */
VEXO_API int32_t ASG_Configuration(DeviceObject** slot, const ASG_Profile* in, ASG_Profile* out,
                                   uint32_t* points);

#endif
