/**
 * @file
 * The swept spectrum analyser.
 *
 * The instrument covers a range in hops, one for each tuning, and repeats the sweep without end.
 * SWP_Configuration() plans the hops and starts it. The readers then deliver one hop or one sweep at a time.
 *
 * What holds for all four readers:
 * - ::RC_InvalidConfiguration means that no sweep is configured.
 * - Data comes with ::RC_Ok, with ::RC_OverRange and with the `RC_StatusBit` codes. Under `SpanTrim`, the
 *   call that reads a faulty hop delivers nothing, and the slice that begins in that hop brings its code.
 *   With any other code the hop is lost, and the next call goes on with the next whole one.
 * - A hop's code is that of all the packets that it was measured in: the first fault that any of them
 *   reports, in the order of the `RC_StatusBit` codes' status bits 0, 3, 2, 1, 5, 15, 7, 6 and 8, else
 *   ::RC_OverRange if any of them is over range. Its `StatusWord` is that of the first packet that gives
 *   the code, and with ::RC_Ok that of its last packet.
 * - A hop whose levels or peak would be NaN or infinite, as a value that is no magnitude would make them,
 *   is ::RC_PacketMismatch. So is a spectrum with a normaliser of 0 where the levels would have it in them:
 *   where the amplitude bypass adds it, or where the RF correction is added and still to be worked out with
 *   it; once the correction is stored, the hop reads with it. So is a hop whose samples are announced as
 *   floats, which the instrument never sends, or whose averaging weight is not above 0 and at most 1, and
 *   one whose packets put either end of it more than a quarter of a hop and a hertz from where the tunings
 *   sent put it: a hop step apart from the first, in whole hertz (the step too, for firmware that reports
 *   hop widths).
 * - Every level is finite. A magnitude of 0, as quiet samples give, reads as the smallest positive one that
 *   a float holds: about -759 dB plus the hop's corrections, below any real level.
 * - On Ethernet, any other request to the instrument discards the hops that are under way.
 */
#ifndef VEXO_SWP_H
#define VEXO_SWP_H

#include "vexo/common.h"

/** Which pair of a profile's four frequencies counts. */
enum FreqEntryMode {
    FreqEntryMode_StartStop = 0, /**< `StartFreq` and `StopFreq`. */
    FreqEntryMode_CenterSpan = 1 /**< `CenterFreq` and `Span`. */
};

/** Where a sweep's resolution bandwidth comes from. */
enum RBWMode {
    RBWMode_Manual = 0,         /**< As entered. */
    RBWMode_Auto = 1,           /**< From 100 Hz for narrow spans, in steps, to 300 kHz for wide ones. */
    RBWMode_SpanThousandth = 2, /**< A thousandth of the span, within 1 Hz to 1 MHz. */
    RBWMode_SpanHundredth = 3   /**< A hundredth of the span, within the same. */
};

/** How long a sweep stays on each hop. */
enum SweepTimeMode {
    SweepTimeMode_Fastest = 0,   /**< One frame. */
    SweepTimeMode_Times2 = 1,    /**< Twice as long as the fastest. */
    SweepTimeMode_Times4 = 2,    /**< Four times as long. */
    SweepTimeMode_Times10 = 3,   /**< Ten times as long. */
    SweepTimeMode_Times20 = 4,   /**< Twenty times as long. */
    SweepTimeMode_Times50 = 5,   /**< Fifty times as long. */
    SweepTimeMode_TimesN = 6,    /**< `SweepTime` times as long. */
    SweepTimeMode_Seconds = 7,   /**< So that a sweep takes `SweepTime`, or as little more as it can. */
    SweepTimeMode_FrameCount = 8 /**< Exactly `SweepTime` frames. */
};

/** How the FFT bins that share a stretch of the trace become its point, or its two points. */
enum SweepDetector {
    SweepDetector_PeakSamplePair = 0, /**< The strongest and the middle one, in order of frequency. */
    SweepDetector_Sample = 1,         /**< The middle one. */
    SweepDetector_Maximum = 2,        /**< The strongest. */
    SweepDetector_Minimum = 3,        /**< The weakest. */
    SweepDetector_Rms = 4,            /**< Their mean power. */
    SweepDetector_Bypass = 5,         /**< Every bin is a point, whatever `TracePoints` asks for. */
    SweepDetector_MinMaxPair = 6      /**< The weakest and the strongest, in order of frequency. */
};

/** How closely a sweep keeps to `TracePoints`. */
enum PointsPolicy {
    PointsPolicy_Speed = 0, /**< The fastest plan with more than 100 points in the span. */
    PointsPolicy_Close = 1, /**< The fastest plan with about as many points, or more. */
    /**
     * The host tunes a filter to each point in turn: exact, and slow. It turns `SpanTrim` on, and needs two
     * points or more. Of ::FrameDetector_MaxMinPair it delivers only the maxima, and so half of the points.
     * Spans below 20 kHz take policy 0.
     */
    PointsPolicy_FineStep = 2
};

/** Who computes the spectrum. The host's FFTs are longer, so that narrow bandwidths need fewer hops. */
enum FFTStrategy {
    FFTStrategy_Auto = 0,             /**< The host below an RBW of 40 kHz. */
    FFTStrategy_PreferHost = 1,       /**< The host below 200 kHz. */
    FFTStrategy_PreferInstrument = 2, /**< The host below 6 kHz. */
    FFTStrategy_HostSmall = 3,        /**< The host, with up to 262,144 points. */
    FFTStrategy_HostMedium = 4,       /**< The host, with up to 1,048,576 points. */
    FFTStrategy_HostLarge = 5,        /**< The host, with up to 4,194,304 points. */
    FFTStrategy_Instrument = 6        /**< The instrument; strategy 2 where it cannot reach the RBW. */
};

/** How often each frequency is measured, at different tunings. The lowest reading wins, so spurs go. */
enum BandwidthDivider {
    BandwidthDivider_Off = 0,     /**< Once. */
    BandwidthDivider_Halves = 1,  /**< Twice. */
    BandwidthDivider_Quarters = 2 /**< Four times. */
};

/** What the readers deliver. */
enum TraceMode {
    TraceMode_Normal = 0,    /**< The latest levels. */
    TraceMode_MaxHold = 1,   /**< Each point's highest level since SWP_ResetTraceHold(). */
    TraceMode_MinHold = 2,   /**< Each point's lowest level since then. */
    TraceMode_RawSamples = 3 /**< The latest levels and, from SWP_GetPartialSweep_PM1(), their samples. */
};

/** What SWP_AutoSet() sets a profile up for. */
enum SWP_Preset {
    SWP_Preset_Narrow = 0,       /**< 25 MHz at an RBW of 100 Hz; around 1 GHz with start/stop entry. */
    SWP_Preset_Averaged = 1,     /**< The entered range and RBW, averaged, with the sample detector. */
    SWP_Preset_Power5MHz = 2,    /**< 5 MHz at an RBW of 5 kHz, with the rms detector. */
    SWP_Preset_Power5MHzAlt = 3, /**< The same. */
    SWP_Preset_Power15MHz = 4,   /**< 15 MHz at an RBW of 5 kHz, averaged, with the rms detector. */
    SWP_Preset_Peaks10MHz = 5    /**< 10 MHz at an RBW of 1 kHz, with peak detector and spur rejection. */
};

/**
 * The settings of a sweep. SWP_ProfileDeInit() fills in the defaults; SWP_Configuration() holds each field to
 * what the model can do and reports what it applied.
 */
typedef struct SWP_Profile {
    double StartFreq;             /**< Lower end of the range. */
    double StopFreq;              /**< Upper end of the range. */
    double CenterFreq;            /**< Middle of the range. */
    double Span;                  /**< Width of the range, at least 100 Hz. */
    double RefLevel;              /**< Reference level: the strongest signal expected. */
    double RBW;                   /**< Resolution bandwidth, from 0.1 Hz. */
    double VBW;                   /**< Video bandwidth, from 0.1 Hz. */
    double SweepTime;             /**< 0.1 to 9999; `SweepTimeMode` says of what. */
    double Reserved0;             /**< Comes back as -1. */
    uint32_t FreqEntryMode;       /**< A ::FreqEntryMode. The other pair is derived. */
    uint32_t Window;              /**< ::WindowType_FlatTop or ::WindowType_BlackmanNuttall. */
    uint32_t RBWMode;             /**< An ::RBWMode. */
    uint32_t VBWMode;             /**< A ::VBWMode. */
    uint32_t SweepTimeMode;       /**< A ::SweepTimeMode. */
    uint32_t FrameDetector;       /**< A ::FrameDetector. */
    uint32_t IndexReport;         /**< 1 gives each point the frequency of the bin that its detector chose. */
    uint32_t SweepDetectorEnable; /**< 0 takes ::SweepDetector_PeakSamplePair, whatever the next says. */
    uint32_t SweepDetector;       /**< A ::SweepDetector. */
    uint32_t TracePoints;         /**< Points wanted, 1 to 100,001. ::SWP_TraceInfo has the real number. */
    uint32_t PointsPolicy;        /**< A ::PointsPolicy. */
    uint32_t SpanTrim;            /**< 1 delivers just the range; 0 delivers the whole hops that cover it. */
    uint32_t FFTStrategy;         /**< An ::FFTStrategy. */
    int32_t InputSelect;          /**< Which input is measured, on models with several. */
    uint32_t BandwidthDivider;    /**< A ::BandwidthDivider. */
    int32_t SyncMode;             /**< Synchronisation, 0 to 3. 0 and 1 come back as the state found. */
    double RefClockFreq;          /**< Frequency of the reference clock. */
    uint8_t RefClockSelect;       /**< 0 or 1; passed to the instrument. */
    uint32_t Reserved1;           /**< Comes back as 0. */
    uint64_t Reserved2;           /**< Comes back as 0. */
    uint32_t TriggerSource;       /**< 0 runs freely; 1 and 2 wait for the instrument's two trigger kinds. */
    uint32_t TriggerOptionA;      /**< 0 or 1; passed to the instrument. */
    uint32_t TriggerOptionB;      /**< 0 to 3; passed to the instrument. */
    uint32_t TriggerOptionC;      /**< 0 or 1; passed to the instrument. */
    uint32_t HopDelay;            /**< Wait after each tuning, in microseconds: 0, or 40 to 5000. */
    uint32_t GainPolicy;          /**< A ::GainPolicy. */
    uint32_t FirstGainState;      /**< The lowest gain state that may be chosen, 0 or 1. */
    uint8_t IFGainRow;            /**< Row of the IF gain table. Later rows have narrower hops. */
    uint8_t IFGainColumn;         /**< Column of the IF gain table. */
    uint8_t KeepHopDescriptors;   /**< 1 keeps what SWP_GetDebugInfo() needs. */
    uint8_t CalibrationBypass;    /**< Bit 0 leaves out the amplitude, 1 the IF and 2 the RF correction. */
    int8_t Atten;                 /**< Attenuation in dB, which then decides `RefLevel`; -1 for automatic. */
    uint32_t TraceMode;           /**< A ::TraceMode. */
    int32_t AuxMode;              /**< 0 to 3; passed to the instrument. */
} SWP_Profile;
VEXO_ASSERT_SIZE(SWP_Profile, 208);

/** The settings of a sweep that most hosts need. The others keep their defaults. */
typedef struct SWP_EZProfile {
    double StartFreq;             /**< As in ::SWP_Profile. */
    double StopFreq;              /**< As in ::SWP_Profile. */
    double CenterFreq;            /**< As in ::SWP_Profile. */
    double Span;                  /**< As in ::SWP_Profile. */
    double RefLevel;              /**< As in ::SWP_Profile. */
    double RBW;                   /**< As in ::SWP_Profile. */
    double VBW;                   /**< As in ::SWP_Profile. */
    double SweepTime;             /**< As in ::SWP_Profile. */
    uint32_t FreqEntryMode;       /**< As in ::SWP_Profile. */
    uint32_t Window;              /**< As in ::SWP_Profile. */
    uint32_t RBWMode;             /**< As in ::SWP_Profile, but manual by default. */
    uint32_t VBWMode;             /**< As in ::SWP_Profile. */
    uint32_t SweepTimeMode;       /**< As in ::SWP_Profile. */
    uint32_t FrameDetector;       /**< As in ::SWP_Profile, but the last frame by default. */
    uint32_t SweepDetectorEnable; /**< As in ::SWP_Profile. */
    uint32_t SweepDetector;       /**< As in ::SWP_Profile. */
    uint32_t TracePoints;         /**< As in ::SWP_Profile. */
    int32_t InputSelect;          /**< As in ::SWP_Profile. */
    uint32_t BandwidthDivider;    /**< As in ::SWP_Profile. */
    int32_t SyncMode;             /**< As in ::SWP_Profile. */
    double RefClockFreq;          /**< As in ::SWP_Profile. */
    uint32_t TriggerSource;       /**< As in ::SWP_Profile. */
    uint32_t TriggerOptionA;      /**< As in ::SWP_Profile. */
    uint32_t FirstGainState;      /**< As in ::SWP_Profile. */
    uint32_t TraceMode;           /**< As in ::SWP_Profile. */
} SWP_EZProfile;
VEXO_ASSERT_SIZE(SWP_EZProfile, 136);

/**
 * The shape of a configured trace. With ::FrameDetector_MaxMinPair each frequency takes two of its points,
 * the maximum and then the minimum, except under ::PointsPolicy_FineStep.
 */
typedef struct SWP_TraceInfo {
    uint32_t TotalPoints;     /**< Points in a sweep: the size of a full-trace reader's arrays. */
    uint32_t HopPoints;       /**< Points in a hop: the size of a partial reader's arrays. */
    uint32_t HopCount;        /**< Partial reads for one sweep. */
    uint32_t FirstValidIndex; /**< Where in the first hop the requested range begins. */
    uint32_t LastValidIndex;  /**< Where in the last hop it ends. */
    double FreqStep;          /**< From one point to the next. */
    double StartFreq;         /**< Of the first point. */
    double HopSpan;           /**< Width of a hop. */
    uint32_t BinsPerPoint;    /**< FFT bins that the sweep detector takes at a time. */
    uint32_t Decimation;      /**< Of the samples that the FFT takes. */
    float FrameCount;         /**< Frames in a hop, those of the video average included. */
    double FrameTime;         /**< How long one frame's samples last. */
    uint64_t Reserved;        /**< Left as it is. */
    uint32_t SampleFormat;    /**< The ::IQDataFormat of raw samples. Left as it is if `DeviceFFT` is 1. */
    uint64_t FrameSamples;    /**< IQ pairs in one frame. */
    uint32_t GainCode;        /**< From the top byte down: gain state, state-0 flag, first and last band. */
    uint32_t DeviceFFT;       /**< 1 if the instrument computes the spectrum, 0 if the host does. */
} SWP_TraceInfo;
VEXO_ASSERT_SIZE(SWP_TraceInfo, 104);

/** One hop, with all that is needed to interpret it. The caller sets the three pointers. */
typedef struct SWP_PartialRecord {
    double* Frequencies; /**< Receives `HopPoints` frequencies. */
    float* Levels;       /**< Receives `HopPoints` levels. */
    uint32_t HopIndex;   /**< Which hop of the sweep this is. */
    uint32_t FrameIndex; /**< Which frame of the hop, with ::FrameDetector_EveryFrame. */
    /**
     * With ::TraceMode_RawSamples it receives `FrameSamples` IQ pairs in `SampleFormat`, unless it is null.
     * In any other mode the reader sets it to null.
     */
    void* RawSamples;
    /** Volts per unit of those samples, as `SampleScale` in ::IQStream, at this hop's own tuning. */
    float RawScale;
    MeasAuxInfo Aux;                /**< The hop's peak, taken before any hold. */
    SWP_Profile Profile;            /**< The profile in force; its start and stop are those of the hops. */
    SWP_TraceInfo TraceInfo;        /**< The shape of the trace. */
    struct DeviceInfo DeviceInfo;   /**< The instrument that measured the hop. */
    struct DeviceState DeviceState; /**< The instrument's state at the time. */
} SWP_PartialRecord;
VEXO_ASSERT_SIZE(SWP_PartialRecord, 488);

/** How one frequency of the trace was measured and corrected. */
typedef struct SWP_DebugInfo {
    double HopFreq;                /**< Tuning of the hop. */
    double FirstConversionFreq;    /**< `HopFreq` plus or minus `LOFreq`. */
    double SecondConversionFreq;   /**< `LOFreq` plus or minus `IFFreq`. */
    double LOFreq;                 /**< Of the hop's receive path. */
    double IFFreq;                 /**< Of the hop's IF gain row. */
    uint64_t Reserved0;            /**< Left as it is. */
    uint32_t HopIndex;             /**< Which of the instrument's hops measured the frequency. */
    uint8_t Band;                  /**< Its RF band. */
    uint8_t LOHighSide;            /**< 1 where `FirstConversionFreq` is the sum. */
    uint8_t IFHighSide;            /**< 1 where `SecondConversionFreq` is the sum. */
    uint8_t Reserved1;             /**< Left as it is. */
    uint8_t GainState;             /**< Its gain state. */
    uint8_t GainStep;              /**< Its attenuation step. */
    uint8_t IFGainRow;             /**< Its row of the IF gain table. */
    uint8_t IFGainColumn;          /**< Its column. */
    uint16_t StatusWord;           /**< As in ::DeviceState. */
    uint16_t ConditionWord;        /**< As in ::DeviceState. */
    uint32_t LowerDriftIndex;      /**< The drift curve below `Temperature`, in the latest correction. */
    uint32_t UpperDriftIndex;      /**< The drift curve above it. */
    uint32_t BaseIndex;            /**< The base curve nearest to it. */
    int16_t Temperature;           /**< The temperature that the corrections are for. */
    int16_t LowerDriftTemperature; /**< Of the curve at `LowerDriftIndex`. */
    int16_t UpperDriftTemperature; /**< Of the curve at `UpperDriftIndex`. */
    int16_t BaseTemperature;       /**< Of the curve at `BaseIndex`. */
    float Correction;              /**< Added to the level at the frequency, in dB. */
} SWP_DebugInfo;
VEXO_ASSERT_SIZE(SWP_DebugInfo, 88);

/** Fills in the model's defaults: a sweep of its whole range. */
VEXO_API int32_t SWP_ProfileDeInit(DeviceObject** slot, SWP_Profile* profile);

/** Like SWP_ProfileDeInit(), for the short profile. */
VEXO_API int32_t SWP_EZProfileDeInit(DeviceObject** slot, SWP_EZProfile* profile);

/**
 * Plans a sweep and starts it, in place of whatever the receiver was doing. `out`, which may be `in`, gets
 * the applied profile, and only on success. Its `TracePoints` is still the request: size arrays by `info`.
 *
 * The virtual bus takes the profile as it is, in one hop of `TracePoints`, and writes only the counts of
 * `info`. Its readers give noise of 0 dBm mean and 1 dB deviation, at frequencies that start at `StartFreq`
 * and step by `FreqStep` of what `info` held before.
 *
 * Once the instrument's temperature has moved 10 degrees Celsius from where its IF flatness tables were last
 * sent, they are sent again. A table that the instrument refuses fails nothing: it keeps those it has until
 * the next such move.
 *
 * @return ::RC_InvalidConfiguration, with nothing sent or changed, for a NaN, a model without a receiver,
 * a profile that no plan fits, such as one of more than 2^32 points, or a reference level that no gain state
 * of the calibration reaches. After a failure of the link, no sweep is configured any more.
 */
VEXO_API int32_t SWP_Configuration(DeviceObject** slot, const SWP_Profile* in, SWP_Profile* out,
                                   SWP_TraceInfo* info);

/** Like SWP_Configuration(), for the short profile. */
VEXO_API int32_t SWP_EZConfiguration(DeviceObject** slot, const SWP_EZProfile* in, SWP_EZProfile* out,
                                     SWP_TraceInfo* info);

/**
 * Copies `in` to `out` and lays an ::SWP_Preset over it; any other `preset` gives ::RC_NotSupported. If
 * `apply` is 1 it goes on as SWP_Configuration() does. Otherwise nothing is sent and `info` may be null.
 */
VEXO_API int32_t SWP_AutoSet(DeviceObject** slot, int32_t preset, const SWP_Profile* in, SWP_Profile* out,
                             SWP_TraceInfo* info, uint8_t apply);

/**
 * Reads one sweep into arrays of `TotalPoints`, hop i at the place of hop i. It begins with the next hop 0
 * that comes, so the rest of a sweep that the partial readers or a failure have left unfinished is passed
 * over. Where the instrument delivers every frame, the first of a hop's frames that comes is taken.
 * `aux` has the whole sweep's peak and its first hop's time stamp.
 *
 * A hop without data ends the call with its code, and `aux` is not written. So does a hop that comes out of
 * turn, lost, repeated or reversed, with ::RC_PacketMismatch; the next call begins afresh. Otherwise the
 * result is ::RC_OverRange if any hop gave that, else the fault of the last hop that gave one. `aux` then
 * has the `StatusWord` of the hop that gave the result.
 */
VEXO_API int32_t SWP_GetFullSweep(DeviceObject** slot, double* frequencies, float* levels, MeasAuxInfo* aux);

/** Reads the next hop into arrays of `HopPoints`. With `SpanTrim`, zeros fill up the last hop. */
VEXO_API int32_t SWP_GetPartialSweep(DeviceObject** slot, double* frequencies, float* levels,
                                     uint32_t* hop_index, uint32_t* frame_index, MeasAuxInfo* aux);

/** Like SWP_GetPartialSweep(), with a fuller record. `Profile` and `TraceInfo` come even with a failure. */
VEXO_API int32_t SWP_GetPartialSweep_PM1(DeviceObject** slot, SWP_PartialRecord* record);

/**
 * Reads the next hop into its place in arrays of `TotalPoints`, which the caller keeps between calls: hop i
 * at the place of hop i, whichever hop was due. The first hop after a configuration sets the rest of the
 * trace to -174 dBm, at the frequencies of `StartFreq` and `FreqStep`. `hop_index` is the hop written, which
 * after a lost hop is a later one than was due; after a failure that brought no hop, the hop due.
 */
VEXO_API int32_t SWP_GetPartialUpdatedFullSweep(DeviceObject** slot, double* frequencies, float* levels,
                                                uint32_t* hop_index, uint32_t* frame_index, MeasAuxInfo* aux);

/** Starts a maximum or minimum hold afresh. */
VEXO_API void SWP_ResetTraceHold(DeviceObject** slot);

/** Another name for SWP_ResetTraceHold(). */
VEXO_API void SWP_MaxHoldReset(DeviceObject** slot);

/**
 * Writes `TotalPoints` frequencies from the start of the instrument's first hop, the correction in dB that is
 * added at each, and the temperature in degrees Celsius that it is for. Hops not yet read show 0 dB.
 *
 * @return ::RC_InvalidConfiguration if no sweep is configured.
 */
VEXO_API int32_t SWP_GetAmplitudeCalibrationTrace(DeviceObject** slot, double* frequencies,
                                                  float* corrections, float* temperature);

/**
 * Explains the trace at a frequency, or at its nearer end if the frequency lies outside. Configure with
 * `KeepHopDescriptors` and read a sweep first.
 *
 * @return ::RC_InvalidConfiguration if no sweep is configured.
 */
VEXO_API int32_t SWP_GetDebugInfo(DeviceObject** slot, double frequency, SWP_DebugInfo* info);

/**
 * Corrects `count` linear amplitudes, in place, for the IF response that the last packet came through. The
 * readers have already done this to what they deliver.
 *
 * @return Bits for frequencies beyond the tables, which take the end values: 1 below and 2 above the receive
 * path's table, 4 below and 8 above the IF filter's. All bits are set if the call fails.
 */
VEXO_API uint32_t DSP_IFCalibration(DeviceObject** slot, const double* frequencies, float* trace,
                                    int32_t count);

#endif
