/**
 * @file
 * For the factory: scans that measure the receiver's own response, and the production tests.
 *
 * A scan is a receive mode like any other, and replaces the configuration before it. Its configuration fails,
 * before anything is sent, for parameters that it cannot use: the IF scan with ::RC_NotSupported for an
 * `IFMode` outside 1 to 3; the RF and IQ scans, whose own codes name no parameter, with
 * ::RC_InvalidConfiguration. It fails with ::RC_BusTransferFailed if the transfer size cannot be set, and
 * with
 * ::RC_DeviceNotReady or a socket code if the receiver does not start.
 *
 * A scan's reader takes one acquisition for each point, and gives ::RC_InvalidConfiguration unless its own
 * scan is what the receiver runs. A failed read or ::RC_StatusBit8Clear ends it at once, with the levels
 * or terms so far in the arrays. Otherwise all points are delivered, and the result is ::RC_StatusBit1Clear
 * if any of status bits 0 to 3 was ever clear, else ::RC_OverRange if any point was, else the code of the
 * last point. An IF or RF acquisition of no power reads, as a quiet sweep does, at 20 log10(FLT_MIN), about
 * -759 dB.
 *
 * The instrument repeats a scan without end, and a reader goes on where the last one stopped. After a reader
 * has ended early, or after any other request over Ethernet, configure again to begin at the first point.
 * An IF or RF reader then still puts each level at the place of its acquisition. One acquisition that comes
 * out of turn, lost, repeated or reversed, ends it with ::RC_PacketMismatch.
 */
#ifndef VEXO_CAL_H
#define VEXO_CAL_H

#include "vexo/common.h"

/** The points of an IF response scan. */
#define VEXO_CAL_IF_POINTS 512

/** The IQ pairs in one block of an IQ scan. */
#define VEXO_CAL_IQ_SAMPLES 8192

/** Describes a scan. Bands count from 0, in the order of the RF calibration file. */
typedef struct CAL_ScanParams {
    int64_t ScanCenterFreq; /**< IF scan: the receiver's tuning. */
    uint32_t IFMode;        /**< IF scan: which of the instrument's three, 1 to 3. */
    int32_t FirstBand;      /**< RF and IQ scans: the first band. */
    int32_t LastBand;       /**< RF and IQ scans: the last band. One below `FirstBand` gives no points. */
    int64_t CompBandStep;   /**< Between the points of bands with IF gain compensation, and of an IQ scan. */
    int64_t BandStep;       /**< Between the points of other bands. Up to 100 kHz selects a finer RF scan. */
    uint8_t RxByte26;       /**< RF and IQ scans: passed to the instrument. */
    uint8_t RxByte16;       /**< RF and IQ scans: passed to the instrument. */
    uint8_t RxGainState;    /**< The gain state to measure. */
    uint8_t RxByte17;       /**< RF and IQ scans: passed to the instrument. */
    uint16_t RxWord142;     /**< RF scan: the FFTs averaged for each point. */
    uint8_t IFGainRow;      /**< Row of the IF gain table. A higher one narrows an RF scan's acquisitions. */
    uint8_t IFGainColumn;   /**< Column of the IF gain table. */
} CAL_ScanParams;
VEXO_ASSERT_SIZE(CAL_ScanParams, 48);

/** What Cal_DeviceOpen() keeps of a ::BootInfo. */
typedef struct Cal_DeviceOpenInfo {
    uint64_t UID;                 /**< As in ::DeviceInfo. */
    uint16_t Model;               /**< As in ::DeviceInfo. */
    uint16_t HardwareVersion;     /**< As in ::DeviceInfo. */
    uint32_t MCUFirmwareVersion;  /**< As in ::DeviceInfo. */
    uint32_t FPGAFirmwareVersion; /**< As in ::DeviceInfo. */
    uint32_t BusSpeed;            /**< As in ::BootInfo. */
    uint32_t BusVersion;          /**< As in ::BootInfo. */
    uint32_t APIVersion;          /**< As in ::BootInfo. */
} Cal_DeviceOpenInfo;
VEXO_ASSERT_SIZE(Cal_DeviceOpenInfo, 32);

/**
 * The IQ imbalance of one block. The corrected signal is (I - `QDCTerm3` Q) + j `QDCTerm2` Q.
 * The fields fill 44 bytes, and the padding behind them is never touched.
 */
typedef struct CAL_QDCOptParam {
    double CenterFreq;    /**< Of the block's profile. */
    double ToneFreq;      /**< The centre frequency plus the tone's distance from it, to the nearest bin. */
    uint32_t Reserved;    /**< Left as it is. */
    float RefLevel;       /**< Of the block's profile. */
    float ToneLevel;      /**< The corrected spectrum at `ToneFreq`. */
    float QDCTerm1;       /**< Always 1. */
    float QDCTerm2;       /**< Scale of Q, cut off after four decimals. */
    float QDCTerm3;       /**< Share of Q taken from I, cut off after four decimals. */
    float ImageRejection; /**< `ToneLevel` less the level as far below the centre, in dB. */
} CAL_QDCOptParam;
VEXO_ASSERT_SIZE(CAL_QDCOptParam, 48);

/** The settings of a production-test sweep. Each goes to the ::SWP_Profile field of its name. */
typedef struct CTest_SWPParams {
    double StartFreq;          /**< Start of the sweep. */
    double StopFreq;           /**< End of the sweep. */
    double RefLevel;           /**< Reference level. */
    double RBW;                /**< Resolution bandwidth. */
    uint32_t BandwidthDivider; /**< 0 to 2. */
    uint32_t Window;           /**< A ::WindowType. */
    uint32_t TracePoints;      /**< Trace points wanted. */
    uint32_t SweepDetector;    /**< How FFT bins become trace points. */
    uint32_t GainPolicy;       /**< A ::GainPolicy. */
    uint32_t FirstGainState;   /**< The lowest gain state that may be chosen. */
} CTest_SWPParams;
VEXO_ASSERT_SIZE(CTest_SWPParams, 56);

/** Device_Open() over USB, with a shorter report. `info` is written even if the open fails. */
VEXO_API int32_t Cal_DeviceOpen(DeviceObject** slot, uint32_t device_index, Cal_DeviceOpenInfo* info);

/**
 * Starts a scan across the whole IF, from a quarter of the ADC rate below the tuning in steps of a 1024th of
 * that rate. `points` becomes ::VEXO_CAL_IF_POINTS.
 */
VEXO_API int32_t CAL_Configuration_IFResponse(DeviceObject** slot, const CAL_ScanParams* params,
                                              uint32_t* points);

/**
 * Reads one IF scan into arrays of ::VEXO_CAL_IF_POINTS. `frequencies` count from the first point read.
 * `peak` is the highest level, in uncalibrated dB, and `levels` are in dB relative to it. An acquisition
 * that comes out of its place in the scan, or with a level that is not finite, is ::RC_PacketMismatch and
 * ends the scan.
 */
VEXO_API int32_t CAL_GetIFResponse(DeviceObject** slot, double* frequencies, float* levels, float* peak);

/**
 * Starts a scan that steps through each band from its start to its stop, and tells its `points`.
 * Reads then time out after 500 ms; if that cannot be set, the bus's code is the result.
 *
 * Both bands must exist, each step that is used must be positive, and `IFGainRow` must leave an acquisition
 * 11 points, which any row of the IF gain table does.
 */
VEXO_API int32_t CAL_Configuration_RFResponse(DeviceObject** slot, const CAL_ScanParams* params,
                                              uint32_t* points);

/**
 * Reads one RF scan into arrays of its points. `levels` are in uncalibrated dB. An acquisition with a level
 * that is not finite among those about its middle is ::RC_PacketMismatch and ends the scan.
 */
VEXO_API int32_t CAL_GetRFResponse(DeviceObject** slot, double* frequencies, float* levels);

/**
 * Starts a scan of the IQ imbalance, and tells its `points`. It runs in steps of `CompBandStep` from the
 * first of the bands that has IF gain compensation to the stop of `LastBand`, and has no points if none has.
 */
VEXO_API int32_t CAL_Configuration_IQCaliBration(DeviceObject** slot, const CAL_ScanParams* params,
                                                 uint32_t* points);

/**
 * Reads one IQ scan into arrays of its points: each tuning, and the `QDCTerm2` and `QDCTerm3` found there.
 * See CAL_QDC_GetOptParam() for the terms; here a DC offset is taken off first. A block whose packet counts
 * less payload than its samples is ::RC_PacketMismatch and ends the scan.
 */
VEXO_API int32_t CAL_GetIQCalibration(DeviceObject** slot, double* frequencies, float* second_terms,
                                      float* third_terms);

/**
 * Reads the next block of an IQ scan, or the start of one of a 16-bit IQ stream, into two arrays of
 * ::VEXO_CAL_IQ_SAMPLES. The instrument's status is not looked at. A shorter block, or one whose packet
 * counts less payload, is ::RC_PacketMismatch, and only a result of 0 comes with samples.
 */
VEXO_API int32_t CAL_GetIQStream(DeviceObject** slot, int16_t* in_phase, int16_t* quadrature);

/**
 * Estimates the IQ imbalance from the strongest tone in a block of at least two `int16_t` pairs.
 *
 * The estimate cannot tell on which side of the centre the tone lies. `QDCTerm3` has the sign that corrects
 * the block for a tone below it, and the opposite sign for one above. If I or Q is silent the terms are the
 * neutral 1, 1 and 0. A bin of no power reads, as a quiet bin of the receiver does, at the least magnitude
 * that a float holds, about -759 dB before the window's correction; a silent block has an image rejection
 * of 0.
 */
VEXO_API int32_t CAL_QDC_GetOptParam(const IQStream* stream, CAL_QDCOptParam* result);

/**
 * Replaces the eight local-oscillator and the four IF frequencies in the instrument's frequency table, until
 * the device is closed. No file is changed.
 */
VEXO_API int32_t CAL_Update_IFFreq(DeviceObject** slot, const int64_t* lo_frequencies,
                                   const int64_t* if_frequencies);

/**
 * Configures a 20 MHz sweep at one IF gain, without amplitude or IF flatness correction, and tells its
 * `points`. Fails as SWP_Configuration() does.
 */
VEXO_API int32_t CAL_Configuration_IFGain(DeviceObject** slot, double center_freq, double ref_level,
                                          uint8_t if_gain_column, uint8_t if_gain_row, uint32_t* points);

/** Configures a 20 kHz sweep at a resolution of 10 Hz, and tells its `points`. */
VEXO_API int32_t CAL_Configuration_FreqPrecision(DeviceObject** slot, double center_freq, uint32_t* points);

/** Configures a sweep from the defaults and `params`, and tells the points of a hop and of the trace. */
VEXO_API int32_t CTest_SWP_Configuration(DeviceObject** slot, const CTest_SWPParams* params,
                                         uint32_t* hop_points, uint32_t* total_points);

/** SWP_GetFullSweep() for the three sweeps above. The arrays hold the points of the trace. */
VEXO_API int32_t CAL_GetFullTrace(DeviceObject** slot, double* frequencies, float* levels);

/** SWP_GetPartialSweep() for the three sweeps above. The arrays hold the points of a hop. */
VEXO_API int32_t CAL_GetPartialTrace(DeviceObject** slot, double* frequencies, float* levels);

/**
 * Configures the power detector with its defaults, and tells the `points` of a packet. Each acquisition
 * waits for DET_BusTriggerStart(). `bus_timeout` is in milliseconds.
 */
VEXO_API int32_t CTest_DET_Configuration(DeviceObject** slot, uint32_t bus_timeout, uint32_t* points);

/** DET_GetPowerStream() without the scale and the records. `power` holds the points of a packet. */
VEXO_API int32_t CTest_DET_GetTrace(DeviceObject** slot, float* power);

#endif
