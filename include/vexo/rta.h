/**
 * @file
 * The real-time spectrum: spectra without gaps between them, computed in the instrument and sent as lines
 * of 8-bit level codes.
 *
 * It is configured, triggered and read like the IQ stream.
 */
#ifndef VEXO_RTA_H
#define VEXO_RTA_H

#include "vexo/common.h"

/** The settings of the real-time spectrum. RTA_ProfileDeInit() fills in the defaults. */
typedef struct RTA_Profile {
    double CenterFreq;            /**< As in ::IQS_Profile. */
    double RefLevel;              /**< As in ::IQS_Profile. */
    double RBW;                   /**< Resolution bandwidth: that of an FFT of 32 to 2048 points. */
    double VBW;                   /**< Video bandwidth. Below ten times `RBW`, spectra are averaged. */
    uint32_t RBWMode;             /**< 0 chooses the FFT size by `RBW`; 1 takes 2048 points. */
    uint32_t VBWMode;             /**< A ::VBWMode. */
    uint32_t Decimation;          /**< As in ::IQS_Profile. It sets the span. */
    uint32_t Window;              /**< ::WindowType_FlatTop or ::WindowType_BlackmanNuttall. */
    int32_t FrameCountMode;       /**< 0 to 6 give a line 1, 2, 4, 10, 20, 50 or 1 spectra; 7 goes by time. */
    double FrameCountParam;       /**< The time of a line in mode 7, at most 0.1. */
    uint32_t FrameDetector;       /**< A ::FrameDetector: how those spectra become one line. */
    uint32_t TraceDetectorEnable; /**< 0 takes the maximum, whatever `TraceDetector` says. */
    uint32_t TraceRatio;          /**< FFT bins in one point: a power of two that leaves 24 points or more. */
    int32_t TraceDetector;        /**< 0 peak and sample, 1 sample, 2 maximum, 3 minimum, 4 RMS, 5 none. */
    int32_t InputSelect;          /**< As in ::IQS_Profile. */
    uint32_t BusTimeout;          /**< As in ::IQS_Profile. */
    int32_t TriggerSource;        /**< As in ::IQS_Profile. */
    int32_t TriggerOptionA;       /**< As in ::IQS_Profile. */
    uint32_t TriggerMode;         /**< As in ::IQS_Profile. */
    double FrameTime;             /**< Length of one counted acquisition in whole lines, at most 1e6 s. */
    int32_t TriggerOptionB;       /**< As in ::IQS_Profile. */
    int32_t TriggerOptionC;       /**< As in ::IQS_Profile. */
    double TriggerLevel;          /**< As in ::IQS_Profile. */
    double PreTriggerTime;        /**< As in ::IQS_Profile. */
    double TriggerDelay;          /**< As in ::IQS_Profile. */
    double PostTriggerTime;       /**< As in ::IQS_Profile. */
    int32_t TriggerOptionD;       /**< As in ::IQS_Profile. */
    double TriggerWindow;         /**< As in ::IQS_Profile. */
    uint8_t RepeatEnable;         /**< As in ::IQS_Profile. */
    double RepeatPeriod;          /**< As in ::IQS_Profile. */
    uint16_t RepeatCount;         /**< As in ::IQS_Profile. */
    uint32_t GainPolicy;          /**< As in ::IQS_Profile. */
    uint32_t FirstGainState;      /**< As in ::IQS_Profile. */
    uint8_t IFGainRow;            /**< As in ::IQS_Profile. */
    uint8_t IFGainColumn;         /**< As in ::IQS_Profile. */
    uint8_t Spare1;               /**< As in ::IQS_Profile. */
    int32_t SyncMode;             /**< As in ::IQS_Profile. */
    double RefClockFreq;          /**< As in ::IQS_Profile. */
    uint8_t RefClockSelect;       /**< As in ::IQS_Profile. */
    uint32_t Reserved1;           /**< As in ::IQS_Profile. */
    uint64_t Reserved2;           /**< As in ::IQS_Profile. */
    int8_t Atten;                 /**< As in ::IQS_Profile. */
    int32_t OffsetMode;           /**< As in ::IQS_Profile. */
    int32_t QDCMode;              /**< As in ::IQS_Profile. */
    float QDCTerm1;               /**< As in ::IQS_Profile. */
    float QDCTerm2;               /**< As in ::IQS_Profile. */
    float QDCTerm3;               /**< As in ::IQS_Profile. */
    int8_t OffsetA;               /**< As in ::IQS_Profile. */
    int8_t OffsetB;               /**< As in ::IQS_Profile. */
    int32_t AuxMode;              /**< As in ::IQS_Profile. */
} RTA_Profile;
VEXO_ASSERT_SIZE(RTA_Profile, 264);

/** The settings of the real-time spectrum that most hosts need. The others keep their defaults. */
typedef struct RTA_EZProfile {
    double CenterFreq;            /**< As in ::RTA_Profile. */
    double RefLevel;              /**< As in ::RTA_Profile. */
    double RBW;                   /**< As in ::RTA_Profile. */
    double VBW;                   /**< As in ::RTA_Profile. */
    uint32_t RBWMode;             /**< As in ::RTA_Profile. */
    uint32_t VBWMode;             /**< As in ::RTA_Profile. */
    uint32_t Decimation;          /**< As in ::RTA_Profile. */
    uint32_t Window;              /**< As in ::RTA_Profile. */
    uint32_t FrameCountMode;      /**< As in ::RTA_Profile. */
    double FrameCountParam;       /**< As in ::RTA_Profile. */
    uint32_t FrameDetector;       /**< As in ::RTA_Profile. */
    uint32_t TraceDetectorEnable; /**< As in ::RTA_Profile. */
    uint32_t TraceDetector;       /**< As in ::RTA_Profile. */
    uint32_t TraceRatio;          /**< As in ::RTA_Profile. */
    uint32_t InputSelect;         /**< As in ::RTA_Profile. */
    uint32_t BusTimeout;          /**< As in ::RTA_Profile. */
    uint32_t TriggerSource;       /**< As in ::RTA_Profile. */
    uint32_t TriggerOptionA;      /**< As in ::RTA_Profile. */
    uint32_t TriggerMode;         /**< As in ::RTA_Profile. */
    double FrameTime;             /**< As in ::RTA_Profile. */
    double TriggerLevel;          /**< As in ::RTA_Profile. */
    double TriggerWindow;         /**< As in ::RTA_Profile. */
    uint32_t FirstGainState;      /**< As in ::RTA_Profile. */
    uint32_t SyncMode;            /**< As in ::RTA_Profile. */
    double RefClockFreq;          /**< As in ::RTA_Profile. */
} RTA_EZProfile;
VEXO_ASSERT_SIZE(RTA_EZProfile, 144);

/**
 * What a configured real-time spectrum covers, and how its lines arrive. The instrument counts the spectra of
 * a line in 16 bits, so a count beyond 65535 that the profile implies is held at 65535: `SamplesPerLine` and
 * `LineTimeUnit` give what was applied.
 */
typedef struct RTA_FrameInfo {
    double StartFreq;          /**< Lower end of a line. */
    double StopFreq;           /**< Upper end of a line. */
    double FFTTime;            /**< Time that one FFT covers. */
    double SamplesPerLine;     /**< Samples, before decimation, that one line covers. */
    double LineTimeUnit;       /**< Time that one line covers, divided by `FFTSize`. */
    double PacketTime;         /**< Time that one packet covers. */
    uint32_t PacketsPerFrame;  /**< Reads for one counted acquisition; 1 for a continuous stream. */
    uint32_t LinesPerPacket;   /**< Lines in one read. An acquisition's last read holds what is left. */
    uint32_t FFTSize;          /**< Points of the FFT. The outer fifth or so are not sent. */
    uint32_t PointsPerLine;    /**< Level codes in one line, and columns of the bitmap. */
    uint32_t BitmapLevels;     /**< Rows of the bitmap: 256. */
    uint32_t BinsPerPacket;    /**< `FFTSize * LinesPerPacket`. */
    uint32_t BytesPerPacket;   /**< `PointsPerLine * LinesPerPacket`. */
    uint32_t SpectraPerPacket; /**< The same as `LinesPerPacket`. */
    uint32_t GainCode;         /**< As in ::IQS_StreamInfo. */
    uint32_t Reserved;         /**< Left as it is. */
} RTA_FrameInfo;
VEXO_ASSERT_SIZE(RTA_FrameInfo, 88);

/** What the codes of one read mean: a code is `code * LevelStep + LevelOffset` dBm. */
typedef struct RTA_PlotInfo {
    float LevelStep;     /**< 0.75 dB. */
    float LevelOffset;   /**< Level of code 0. It follows the instrument's temperature. */
    uint64_t FrameIndex; /**< Packets delivered before this one since the configuration. */
} RTA_PlotInfo;
VEXO_ASSERT_SIZE(RTA_PlotInfo, 16);

/** Fills in the model's defaults: one second of the widest span around 1 GHz for each bus trigger. */
VEXO_API int32_t RTA_ProfileDeInit(DeviceObject** slot, RTA_Profile* profile);

/** Like RTA_ProfileDeInit(), for the short profile. Its `VBW` is 100 kHz and its `FrameDetector` 0. */
VEXO_API int32_t RTA_EZProfileDeInit(DeviceObject** slot, RTA_EZProfile* profile);

/**
 * Like IQS_Configuration(), for the real-time spectrum. The virtual bus has none, and gives
 * ::RC_DeviceNotReady. The IF flatness tables go again as for SWP_Configuration().
 */
VEXO_API int32_t RTA_Configuration(DeviceObject** slot, const RTA_Profile* in, RTA_Profile* out,
                                   RTA_FrameInfo* info);

/** Like RTA_Configuration(), for the short profile. */
VEXO_API int32_t RTA_EZConfiguration(DeviceObject** slot, const RTA_EZProfile* in, RTA_EZProfile* out,
                                     RTA_FrameInfo* info);

/**
 * Reads the next packet into `spectrum`, which must hold `BytesPerPacket` codes: line after line, each from
 * the lowest frequency to the highest.
 *
 * `bitmap` holds `BitmapLevels * PointsPerLine` counts, which the caller clears. Every point of every line
 * adds one to `bitmap[code * PointsPerLine + point]`. The counts wrap.
 *
 * @return ::RC_OverRange with everything delivered. With any other code nothing is written; they are those
 * of IQS_GetIQStream_PM1(). A packet whose lines have other than `PointsPerLine` points, or that brings other
 * than `LinesPerPacket` lines, or than what is left for the last packet of a frame, is ::RC_PacketMismatch.
 * So is one that says it was taken higher than a sweep of this model can reach, or for which the
 * calibration gives no finite `LevelOffset`. A read with data has a finite `LevelOffset`.
 */
VEXO_API int32_t RTA_GetRealTimeSpectrum(DeviceObject** slot, uint8_t* spectrum, uint16_t* bitmap,
                                         RTA_PlotInfo* plot, TriggerInfo* trigger, MeasAuxInfo* aux);

/** Like RTA_GetRealTimeSpectrum(), without the bitmap. */
VEXO_API int32_t RTA_GetRealTimeSpectrum_Raw(DeviceObject** slot, uint8_t* spectrum, RTA_PlotInfo* plot,
                                             TriggerInfo* trigger, MeasAuxInfo* aux);

/**
 * Gives the instrument the mask for ::TriggerSource_SpectrumMask: straight lines through `count` points in
 * ascending frequency, and level beyond the first and the last. Frequencies are held to the span, and
 * levels to what a code can express. Set the mask again after each RTA_Configuration().
 *
 * `mask_frequencies` and `mask_levels` receive one value for each FFT bin from the first point to the last.
 * `FFTSize` values are always enough.
 *
 * @return the code of sending the mask, or ::RC_InvalidConfiguration, with nothing sent, for no points,
 * points out of order, a NaN or an infinite level, or unless the real-time spectrum is the mode configured
 * last. The instrument has no code of its own for a mask that cannot be drawn.
 */
VEXO_API int32_t RTA_SpectrumMaskTrigger_SetMask(DeviceObject** slot, uint32_t count,
                                                 const double* frequencies, const float* levels,
                                                 double* mask_frequencies, float* mask_levels);

/** Arms the mask that was set last. */
VEXO_API int32_t RTA_SpectrumMaskTrigger_Run(DeviceObject** slot);

/** Disarms it. */
VEXO_API int32_t RTA_SpectrumMaskTrigger_Stop(DeviceObject** slot);

/** Triggers an acquisition when the source is ::TriggerSource_Bus. */
VEXO_API int32_t RTA_BusTriggerStart(DeviceObject** slot);

/** Ends a stream that RTA_BusTriggerStart() started. Packets already under way can still be read. */
VEXO_API int32_t RTA_BusTriggerStop(DeviceObject** slot);

/** Tells the instrument to synchronise its trigger timer. */
VEXO_API int32_t RTA_SyncTimer(DeviceObject** slot);

/** The same as RTA_SyncTimer(). */
VEXO_API int32_t RTA_SyncTimerByExtTrigger_Single(DeviceObject** slot);

#endif
