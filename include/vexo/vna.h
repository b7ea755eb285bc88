/**
 * @file
 * The network analyser. The instrument steps its source over a grid of frequencies, again and again, and
 * the library reports the ratio of two receive channels at each. It needs USB.
 *
 * Readings are corrected with error terms: those stored with the instrument's calibration files, those of
 * VNA_Calibration(), or those of VNA_LoadCalibrationData(). Without any, a reading is the raw ratio. Terms
 * go by a point's index, so they hold only for the grid that they were measured on.
 */
#ifndef VEXO_VNA_H
#define VEXO_VNA_H

#include "vexo/common.h"

/** The most points that a sweep may have. */
#define VEXO_MAX_VNA_POINTS 10000

/** What is measured, and so which correction applies. Mode 2 is corrected like a reflection. */
enum VNA_MeasurementMode {
    VNA_MeasurementMode_Reflection = 0, /**< One port, corrected with the three reflection standards. */
    VNA_MeasurementMode_Through = 1     /**< Transmission, corrected with the through. */
};

/** The standards of a calibration. A kit file gives their true values; without one they are ideal. */
enum VNA_Standard {
    VNA_Standard_Open = 0,   /**< Reflects 1. */
    VNA_Standard_Short = 1,  /**< Reflects -1. */
    VNA_Standard_Load = 2,   /**< Reflects nothing. */
    VNA_Standard_Through = 3 /**< Transmits 1. */
};

/** The settings of the analyser. Fields named by a letter are the instrument's own, and passed to it. */
typedef struct VNA_Profile {
    double CWFreq;            /**< 1 kHz to 6 GHz, like the three that follow. */
    double StartFreq;         /**< First frequency of the grid. */
    double StopFreq;          /**< No point lies above it. */
    double StepFreq;          /**< From one point to the next. See ::VNA_Info on fractions of a hertz. */
    double SourceLevel;       /**< -127 to 30, used in whole dBm. */
    double LevelL1;           /**< -127 to 30. */
    double LevelL2;           /**< Always applied as 30. */
    double LevelL3;           /**< Always applied as 30. */
    double LevelL4;           /**< -100 to 30. */
    double IFBandwidth;       /**< About 180 Hz to 10 MHz. A narrower one takes more samples of each point. */
    double Reserved;          /**< Held to 0 to 100,000, and not used. */
    double RefClockFreq;      /**< Frequency of the reference clock, 10 to 100 MHz. */
    uint32_t SyncMode;        /**< Reference synchronisation, 0 or 1. Comes back as the state found. */
    uint32_t MeasurementMode; /**< A ::VNA_MeasurementMode, 0 to 2. */
    uint32_t SelectorS1;      /**< 0 or 1. */
    uint32_t SelectorS2;      /**< 0 to 4. */
    uint32_t SelectorS3;      /**< 0 to 3. */
    uint32_t SelectorS4;      /**< 0 to 3. */
} VNA_Profile;
VEXO_ASSERT_SIZE(VNA_Profile, 120);

/**
 * The sweep that a profile gives. The instrument is told `StartFreq` and `StepFreq` in whole hertz, so with
 * fractions of a hertz it measures point i below the frequency reported, by the start's fraction plus i times
 * the step's, and its grid can end in a few points more than the sweep has. The readers pass those over.
 */
typedef struct VNA_Info {
    double StartFreq;        /**< Frequency of point 0. */
    double StopFreq;         /**< As in the profile applied. */
    double StepFreq;         /**< From one point to the next. */
    int32_t Points;          /**< Points in a sweep: none lies above `StopFreq`. */
    int32_t SamplesPerPoint; /**< IQ pairs of each channel at one point. */
} VNA_Info;
VEXO_ASSERT_SIZE(VNA_Info, 32);

/** Fills in the defaults: a through measurement from 1 MHz to 1 GHz in 1000 points. */
VEXO_API int32_t VNA_ProfileDeInit(DeviceObject** slot, VNA_Profile* profile);

/**
 * Applies `in`, each field held to its range, and starts sweeping. `out` may be the same record.
 *
 * A point has 754e6 / `IFBandwidth` samples, and is read from one bin of their FFT. In the simulator that bin
 * meets the tone when the count is just under a power of two, and other counts give noisier readings. Where a
 * real instrument puts its tone has not been checked.
 *
 * Every floating field has limits, and an infinity is the limit on its side.
 *
 * @return ::RC_InvalidConfiguration, with nothing sent or written, for a NaN, a grid with no points or more
 *         than ::VEXO_MAX_VNA_POINTS, or too narrow an IF bandwidth: the analyser has no code of its own for
 *         a profile it cannot sweep. ::RC_BusTransferFailed if the instrument did not start, as on Ethernet,
 *         with `out` and `info` written all the same.
 */
VEXO_API int32_t VNA_Configuration(DeviceObject** slot, const VNA_Profile* in, VNA_Profile* out,
                                   VNA_Info* info);

/**
 * Reads the raw samples of the next point of the sweep, and its index, which is below `Points`. Each array
 * needs room for `SamplesPerPoint` values; `unused` is ignored. Points that only the instrument's grid has
 * (see ::VNA_Info) are read and passed over.
 *
 * @return ::RC_InvalidConfiguration before VNA_Configuration(); ::RC_PacketTimeout; ::RC_PacketMismatch if
 * a packet is damaged, names no point of the instrument's grid, or has other than `SamplesPerPoint` samples
 * in each channel, or if more packets in a row name points beyond the sweep than the grid has; ::RC_Failed.
 * Nothing is written then, and the next read takes the next packet.
 */
VEXO_API int32_t VNA_GetIQStream(DeviceObject** slot, double* i1, double* q1, double* i2, double* q2,
                                 int32_t unused, int32_t* index);

/**
 * Reads the next point: its frequency, the corrected ratio of channel 2 to channel 1 in dB and degrees,
 * and its index. Each pointer receives one value. A ratio of 0, as a perfect load gives, reads at
 * 20 log10(FLT_MIN), about -759 dB, with a phase of 0: as a quiet bin of the receiver reads, before
 * corrections.
 *
 * @return As VNA_GetIQStream(), and ::RC_PacketMismatch too for a reading that gives no ratio: channel 1
 * holds no tone at all, not even noise, or the error terms leave no finite value.
 */
VEXO_API int32_t VNA_GetPartialSweep(DeviceObject** slot, double* frequency, double* magnitude_db,
                                     double* phase_degrees, int32_t* index);

/**
 * Reads a whole sweep, and a few points more, each into its place in arrays of `Points` values, as
 * VNA_GetPartialSweep() reads them. A point that comes twice holds its later reading.
 *
 * @return As VNA_GetPartialSweep(), and ::RC_PacketMismatch if some point of the sweep did not come among
 * those reads. The points read before a failure stay in the arrays.
 */
VEXO_API int32_t VNA_GetFullSweep(DeviceObject** slot, double* frequencies, double* magnitudes_db,
                                  double* phases_degrees);

/**
 * Restarts the sweep, measures the ::VNA_Standard that is connected, and works out the error terms anew from
 * all that has been measured. Reflections stay uncorrected until all three of their standards have been.
 * Any other value of `standard` sweeps without entering a term.
 *
 * @return As VNA_Configuration() and VNA_GetFullSweep(). After a failed read, or a sweep that missed a point,
 * the standard keeps its earlier measurement and the correction is off until the next configuration,
 * calibration or VNA_Calibration_Done().
 */
VEXO_API int32_t VNA_Calibration(DeviceObject** slot, uint32_t standard);

/**
 * Works out the error terms from the standards measured so far, in place of any that were loaded, and turns
 * the correction on.
 *
 * @return ::RC_InvalidConfiguration before VNA_Configuration().
 */
VEXO_API int32_t VNA_Calibration_Done(DeviceObject** slot);

/**
 * Writes the error terms to a text file, in millionths.
 *
 * @return ::RC_Failed if the file cannot be written or a term exceeds 2147. An existing file is then kept.
 */
VEXO_API int32_t VNA_SaveCalibrationData(DeviceObject** slot, const char* path);

/**
 * Replaces the error terms with those of a saved file, for as many points as it has. Configure the grid
 * that it was saved on first.
 *
 * @return ::RC_Failed if the file cannot be read, is damaged or is larger than 4 MiB. The terms then stay as
 * they were.
 */
VEXO_API int32_t VNA_LoadCalibrationData(DeviceObject** slot, const char* path);

#endif
