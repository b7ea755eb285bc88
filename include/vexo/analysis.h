/**
 * @file
 * Measurements on a spectrum trace or a block of audio that the host already has. None needs a handle.
 *
 * A trace is `count` ascending `frequencies` and as many `levels`. An analysis that can give no result
 * leaves its record as it was, unless its declaration says otherwise. An array of no elements may be null.
 * A power that comes out as 0, as quiet points give whose levels no float can hold as powers, reads in dBm
 * as a quiet point does: 20 log10(FLT_MIN), about -759.
 */
#ifndef VEXO_ANALYSIS_H
#define VEXO_ANALYSIS_H

#include "vexo/common.h"

/** @name Preparing a trace
 * @{ */

/**
 * Copies the points from the last at or below `start` to the first at or above `stop`, or as far as the
 * trace goes. The output arrays need room for `count` points and may be the inputs. `out_count` receives
 * the number copied, which is 0 if `start` is above `stop` or the trace is empty.
 */
VEXO_API void DSP_InterceptSpectrum(double start, double stop, const double* frequencies, const float* levels,
                                    uint32_t count, double* out_frequencies, float* out_levels,
                                    uint32_t* out_count);

/** How DSP_TraceSmooth() smooths. */
enum SmoothMethod {
    SmoothMethod_MovingAverage = 0, /**< The mean of the window around each point. */
    SmoothMethod_Median = 1,        /**< Its median; of an even count, the lower middle value. */
    SmoothMethod_Polynomial = 2     /**< One least-squares polynomial through all the points. */
};

/**
 * Smooths `levels` in place from index `start` on, by a ::SmoothMethod. `window` counts points and shrinks
 * at the ends; `order` is the polynomial's. An unknown method or a window of 0 changes nothing.
 *
 * @return ::RC_Failed, with nothing changed, if no polynomial of that order can be fitted.
 */
VEXO_API int32_t DSP_TraceSmooth(float* levels, uint32_t count, int32_t method, uint32_t start,
                                 uint32_t window, uint32_t order);

/** @} */

/** @name Intermodulation and phase noise
 * The trace must be equally spaced.
 * @{ */

/** Two tones and their third-order products. */
typedef struct DSP_IM3Result {
    double Tone1Freq;        /**< The first tone from the left. */
    double Tone2Freq;        /**< The next. */
    double LowerProductFreq; /**< The peak near 2 f1 - f2. */
    double UpperProductFreq; /**< The peak near 2 f2 - f1. */
    float Tone1Level;        /**< Level of the first tone. */
    float Tone2Level;        /**< Level of the second. */
    float ToneDifference;    /**< The first less the second, in dB. */
    float LowerProductRatio; /**< The lower product less the weaker tone, in dB. */
    float UpperProductRatio; /**< The upper product less the weaker tone, in dB. */
    float IP3;               /**< Third-order intercept, from the first tone and the stronger product. */
} DSP_IM3Result;
VEXO_ASSERT_SIZE(DSP_IM3Result, 56);

/**
 * Measures third-order intermodulation. A tone is a peak after which the trace falls by more than 70 dB.
 * Point 0 stands in for a tone that is missing, so check `Tone1Freq` and `Tone2Freq`.
 *
 * @return ::RC_Failed for fewer than two points, or for a lone tone in the upper half of the trace.
 */
VEXO_API int32_t DSP_TraceAnalysis_IM3(const double* frequencies, const float* levels, uint32_t count,
                                       DSP_IM3Result* result);

/** Two tones and their second-order product. */
typedef struct DSP_IM2Result {
    double LowerToneFreq; /**< The tone on the left. */
    double UpperToneFreq; /**< The tone on the right. */
    double ProductFreq;   /**< The highest point from the tones' sum upwards. */
    float LowerToneLevel; /**< Level of the tone on the left. */
    float UpperToneLevel; /**< Level of the tone on the right. */
    float ToneDifference; /**< The lower tone less the upper, in dB. */
    float ProductRatio;   /**< The stronger tone less the product, in dB. */
    float IP2;            /**< Second-order intercept, from the weaker tone. */
} DSP_IM2Result;
VEXO_ASSERT_SIZE(DSP_IM2Result, 48);

/**
 * Measures second-order intermodulation between the two highest peaks of a trace that starts at 0 Hz.
 *
 * @return ::RC_Failed without two peaks; ::RC_TraceEdgeMissing if their sum lies beyond the trace.
 */
VEXO_API int32_t DSP_TraceAnalysis_IM2(const double* frequencies, const float* levels, uint32_t count,
                                       DSP_IM2Result* result);

/**
 * Takes the highest point as the carrier, and writes to `dbc` the level relative to it at each of
 * `offset_count` offsets, in dB and not scaled to 1 Hz. A positive offset between two points reads the
 * lower. Any other is rounded to a point towards the carrier, and reads the point above that. With no
 * offsets, `offsets` and `dbc` may be null.
 *
 * @return ::RC_Failed for fewer than three points; ::RC_TraceEdgeMissing if an offset is off the trace, which
 * then reads 0 while the others are valid.
 */
VEXO_API int32_t DSP_TraceAnalysis_PhaseNoise(const double* frequencies, const float* levels,
                                              const double* offsets, uint32_t count, uint32_t offset_count,
                                              double* carrier_frequency, float* dbc);

/** @} */

/** @name Bandwidth
 * @{ */

/** The width of the highest peak. */
typedef struct DSP_XdBResult {
    double Bandwidth;   /**< From edge to edge. */
    double CenterFreq;  /**< Halfway between the edges. */
    double LeftFreq;    /**< The lower edge. */
    double RightFreq;   /**< The upper edge. */
    float LeftLevel;    /**< Level at the lower edge. */
    float RightLevel;   /**< Level at the upper edge. */
    uint32_t PeakIndex; /**< The first of the highest points. */
    double PeakFreq;    /**< Its frequency. */
    float PeakLevel;    /**< Its level. */
} DSP_XdBResult;
VEXO_ASSERT_SIZE(DSP_XdBResult, 64);

/**
 * Finds where the trace first falls `x_db` below its peak on either side.
 *
 * @return -1, -2 or -3 if it never does on the left, on the right or on both sides. The result is then
 * written with the trace's end as that edge. An empty trace gives -1 and no result.
 */
VEXO_API int32_t DSP_TraceAnalysis_XdBBW(const double* frequencies, const float* levels, uint32_t count,
                                         float x_db, DSP_XdBResult* result);

/** The band that holds a share of a trace's power. */
typedef struct DSP_OBWResult {
    double Bandwidth;    /**< From edge to edge. */
    double CenterFreq;   /**< Halfway between the edges. */
    double LeftFreq;     /**< The lower edge. */
    double RightFreq;    /**< The upper edge. */
    float LeftPower;     /**< The part of the point at the lower edge that lies outside the band, in dBm. */
    float RightPower;    /**< The same at the upper edge. */
    float LeftFraction;  /**< Share of the power below the band. */
    float RightFraction; /**< Share of the power above it. */
    uint32_t PeakIndex;  /**< The first of the highest points. */
    double PeakFreq;     /**< Its frequency. */
    float PeakLevel;     /**< Its level. */
} DSP_OBWResult;
VEXO_ASSERT_SIZE(DSP_OBWResult, 72);

/**
 * Finds the occupied bandwidth: the band that holds `ratio` of the power, such as 0.99, and leaves equal
 * shares on its two sides. A ratio that is not between 0 and 1 gives the whole trace.
 *
 * @return ::RC_Failed if the trace is empty, or its power is 0 or not finite.
 */
VEXO_API int32_t DSP_TraceAnalysis_OBW(const double* frequencies, const float* levels, uint32_t count,
                                       float ratio, DSP_OBWResult* result);

/** @} */

/** @name Channel power
 * @{ */

/** The power in one channel. */
typedef struct DSP_ChannelPowerResult {
    float Power;        /**< Of the whole channel. */
    float PowerDensity; /**< In dBm/Hz. */
    float PeakPosition; /**< Index of the channel's peak; fractional if that is one of its edges. */
    double PeakFreq;    /**< Frequency of the peak. */
    float PeakLevel;    /**< Level of the peak. */
} DSP_ChannelPowerResult;
VEXO_ASSERT_SIZE(DSP_ChannelPowerResult, 32);

/**
 * Sums the power in as much of a channel as the trace covers. `rbw` is the bandwidth in which each
 * point's level was measured.
 *
 * @return ::RC_TraceEdgeMissing if the channel is off the trace. ::RC_Failed for an empty trace or a
 * bandwidth that is not positive; and, with the result written, for a channel around a single point, whose
 * peak is then its stronger edge.
 */
VEXO_API int32_t DSP_TraceAnalysis_ChannelPower(const double* frequencies, const float* levels,
                                                uint32_t count, double center, double bandwidth, double rbw,
                                                DSP_ChannelPowerResult* result);

/** A main channel and its neighbours. */
typedef struct DSP_ACPRConfig {
    double RBW;             /**< As for DSP_TraceAnalysis_ChannelPower(). */
    double CenterFreq;      /**< Of the main channel. */
    double Bandwidth;       /**< Of every channel. */
    double Spacing;         /**< From each channel's centre to the next. */
    uint32_t AdjacentPairs; /**< Neighbours on each side. */
} DSP_ACPRConfig;
VEXO_ASSERT_SIZE(DSP_ACPRConfig, 40);

/** One neighbour of the main channel. */
typedef struct DSP_AdjacentChannel {
    double CenterFreq;  /**< Its centre. */
    double Bandwidth;   /**< Its width. */
    float Power;        /**< Of the whole channel. */
    float Ratio;        /**< Its power divided by the main channel's. */
    float RatioDb;      /**< The same in dB. */
    float PeakPosition; /**< As in ::DSP_ChannelPowerResult. */
    double PeakFreq;    /**< Frequency of its peak. */
    float PeakLevel;    /**< Level of its peak. */
} DSP_AdjacentChannel;
VEXO_ASSERT_SIZE(DSP_AdjacentChannel, 48);

/** The main channel and the two neighbours at one distance from it. */
typedef struct DSP_ACPRResult {
    float MainPower;           /**< Of the whole main channel. */
    uint32_t MainPeakIndex;    /**< The point at or before its peak. */
    double MainPeakFreq;       /**< Frequency of its peak. */
    float MainPeakLevel;       /**< Level of its peak. */
    DSP_AdjacentChannel Lower; /**< The neighbour below. */
    DSP_AdjacentChannel Upper; /**< The neighbour above. */
} DSP_ACPRResult;
VEXO_ASSERT_SIZE(DSP_ACPRResult, 120);

/**
 * Measures adjacent-channel power into `AdjacentPairs` records, the nearest pair first.
 *
 * @return What DSP_TraceAnalysis_ChannelPower() gives for the main channel, if that has no result or no
 * neighbours. ::RC_TraceEdgeMissing if a neighbour is off the trace: its measurements read 0 and the rest are
 * valid. Otherwise what it gives for the highest neighbour.
 */
VEXO_API int32_t DSP_TraceAnalysis_ACPR(const double* frequencies, const float* levels, uint32_t count,
                                        const DSP_ACPRConfig* config, DSP_ACPRResult* pairs);

/** @} */

/** @name Audio
 * @{ */

/** The strongest tone in a block, and how much else there is. */
typedef struct DSP_AudioResult {
    double Amplitude;     /**< The tone's peak value, in the samples' unit. */
    double Frequency;     /**< The tone's frequency. */
    double SINAD;         /**< The signal over what is left without the tone, in dB. */
    double ResidualRatio; /**< The RMS of what is left, divided by the signal's: THD plus noise. */
} DSP_AudioResult;
VEXO_ASSERT_SIZE(DSP_AudioResult, 32);

/**
 * Measures the strongest tone that has at least two periods in `count` real samples. A DC offset is
 * ignored. Fewer than 8 samples, or samples that never change, give zeros.
 */
VEXO_API void DSP_AudioAnalysis(const double* samples, uint64_t count, double sample_rate,
                                DSP_AudioResult* result);

/** @} */

#endif
