/**
 * @file
 * Signal processing on samples that the host already has. None of it needs an instrument. An array of no
 * elements may be null.
 */
#ifndef VEXO_DSP_H
#define VEXO_DSP_H

#include "vexo/common.h"

/** A signal-processing handle. It holds one of each converter and filter that needs configuring. */
typedef struct DspState DspState;

/**
 * Makes a handle and stores it in `slot`. Its transforms run on `libmkl.so` if the loader finds one with
 * the functions needed, and otherwise on liquid-dsp.
 */
VEXO_API int32_t DSP_Open(DspState** slot);

/**
 * Destroys a handle and empties the slot. A second close, or any later call with that slot, returns
 * ::RC_Failed, or does nothing if it returns nothing. A copy of the slot is not emptied and must not be used.
 */
VEXO_API int32_t DSP_Close(DspState** slot);

/** @name Spectra
 * @{ */

/** How a run of FFT bins becomes one trace point. */
enum TraceDetector {
    TraceDetector_Auto = 0,   /**< In DSP_FFT_IQSToSpectrum(), the same as the maximum. */
    TraceDetector_Sample = 1, /**< The bin in the middle. */
    TraceDetector_Max = 2,    /**< The strongest bin. */
    TraceDetector_Min = 3,    /**< The weakest bin. */
    TraceDetector_Mean = 4,   /**< The mean power. */
    TraceDetector_Bypass = 5  /**< Every bin is a point. */
};

/** The settings of DSP_FFT_IQSToSpectrum(). */
typedef struct DSP_FFT_Config {
    uint32_t FFTSize;        /**< Length of the transform, 16 to 4,194,304. Powers of two are fastest. */
    uint32_t SamplePts;      /**< IQ pairs to take, in the same range. Too few are padded with zeros. */
    uint32_t WindowType;     /**< A ::WindowType: flat-top or Blackman-Nuttall. */
    uint32_t TraceDetector;  /**< A ::TraceDetector. */
    uint32_t DetectionRatio; /**< Bins for each trace point. */
    float Intercept;         /**< Share of the bins kept around the centre, 0.1 to 1. */
    uint8_t Calibration;     /**< Not used. */
} DSP_FFT_Config;
VEXO_ASSERT_SIZE(DSP_FFT_Config, 28);

/** Fills in the defaults: 2048 points, the flat-top window, and a trace point for every bin. */
VEXO_API int32_t DSP_FFT_DeInit(DSP_FFT_Config* config);

/**
 * Applies `in`, each field held to its range, and reports the result in `out`, which may be the same
 * record. Settings that would leave fewer than 16 trace points get `Intercept` and `DetectionRatio` 1.
 * `rbw_ratio` receives the resolution bandwidth as a fraction of the sample rate.
 */
VEXO_API int32_t DSP_FFT_Configuration(DspState** slot, const DSP_FFT_Config* in, DSP_FFT_Config* out,
                                       uint32_t* trace_points, double* rbw_ratio);

/**
 * Computes the spectrum of `stream`, which must hold `SamplePts` pairs or `FFTSize`, whichever is fewer.
 * Each array receives `trace_points` values. The frequencies span the kept band from end to end, so they
 * lie up to one point above the bins. Samples in an unknown format count as silence. A point of no power
 * reads as the least magnitude that a float holds, 20 log10(FLT_MIN), about -759 dB before the window's
 * correction and the scale: as a quiet bin of the receiver reads. A `SampleScale` of 0 makes every point one
 * of no power.
 *
 * @return ::RC_Failed before DSP_FFT_Configuration(), for a `SampleScale` that is negative or not finite, or
 * for float samples that are not finite or too large for their power to be, with the levels written.
 */
VEXO_API int32_t DSP_FFT_IQSToSpectrum(DspState** slot, const IQStream* stream, double* frequencies,
                                       float* levels);

/** Writes `count` coefficients of a periodic ::WindowType. Any other type gives ones. */
VEXO_API void DSP_GetWindowCoefficient(uint32_t type, int32_t count, double* window);

/**
 * Multiplies `count` IQ pairs in an ::IQDataFormat by `window`. `out` receives 2 x `count` values,
 * interleaved as the samples are, or nothing if the format is unknown.
 */
VEXO_API void DSP_Windowing(int32_t format, const void* samples, const double* window, uint32_t count,
                            double* out);

/** @} */

/** @name Low-pass filter
 * @{ */

/** The settings of the low-pass filter: a Kaiser-window design with a gain of 1 at DC. */
typedef struct DSP_LPF_Config {
    int32_t Taps;          /**< Length, 1 to 200. A single tap passes the signal through. */
    float CutOff;          /**< Of the sample rate, between 0 and 0.5; beyond those it becomes 0.1 or 0.4. */
    float Attenuation;     /**< In the stop band, in dB, at most 150. 0 or less becomes 1. */
    float FractionalDelay; /**< In samples, between -0.5 and 0.5; beyond those it becomes -0.4 or 0.4. */
    uint32_t Points;       /**< Samples that each call filters. */
} DSP_LPF_Config;
VEXO_ASSERT_SIZE(DSP_LPF_Config, 20);

/** Fills in the defaults: 90 taps, a cut-off of 0.25, 120 dB, and 16,242 samples a call. */
VEXO_API void DSP_LPF_DeInit(DSP_LPF_Config* config);

/**
 * Builds a new filter from `in` and reports what was applied in `out`, which may be the same record.
 * Until then the other `DSP_LPF_` functions that take a handle do nothing.
 */
VEXO_API void DSP_LPF_Configuration(DspState** slot, const DSP_LPF_Config* in, DSP_LPF_Config* out);

/** Makes the filter forget the samples that it has seen. Otherwise each call continues the last. */
VEXO_API void DSP_LPF_Reset(DspState** slot);

/** Filters `Points` real samples. `out` may be `in`. */
VEXO_API void DSP_LPF_Execute_Real(DspState** slot, const float* in, float* out);

/**
 * Filters `Points` IQ pairs; an unknown format counts as ::IQDataFormat_Float. `out` becomes a copy of
 * `in` that points at `float` pairs, which live until the handle's next such call or DSP_LPF_Configuration().
 */
VEXO_API void DSP_LPF_Execute_Complex(DspState** slot, const IQStream* in, IQStream* out);

/** @} */

/** @name Digital down-converter
 * @{ */

/** The settings of the digital down-converter. */
typedef struct DSP_DDC_Config {
    double OffsetFreq;     /**< A signal at `-OffsetFreq` comes out at 0 Hz. 0 switches the mixer off. */
    double SampleRate;     /**< Of the input. */
    float DecimateFactor;  /**< Input samples for each output sample: above 1, at most 65536. */
    uint64_t SamplePoints; /**< IQ pairs in an input block. It comes back as those in an output block. */
} DSP_DDC_Config;
VEXO_ASSERT_SIZE(DSP_DDC_Config, 32);

/** Fills in the defaults: 1 MHz, 50 MS/s and 16,242 samples. `DecimateFactor` is left as it is. */
VEXO_API int32_t DSP_DDC_DeInit(DSP_DDC_Config* config);

/**
 * Sets the down-converter up and starts a new stream. A factor that is not a power of two adds a resampler,
 * which takes tens of milliseconds to design and is much slower to run.
 *
 * @return ::RC_DecimationFactorInvalid for a factor outside its range, exactly 1 included. The down-converter
 * is then ready all the same, with the factor in `out`: 1 or 65536. An `OffsetFreq` or `SampleRate` that is
 * not finite, which neither of the down-converter's own codes names, is ::RC_InvalidConfiguration, with `out`
 * and the settings before kept.
 */
VEXO_API int32_t DSP_DDC_Configuration(DspState** slot, const DSP_DDC_Config* in, DSP_DDC_Config* out);

/** Starts a new stream with the same settings: the phase returns to 0 and the filters are emptied. */
VEXO_API int32_t DSP_DDC_Reset(DspState** slot);

/**
 * Shifts and decimates the next `StreamInfo.SamplesPerPacket` samples of a stream. Blocks may have any
 * length: the result does not depend on how the stream is cut.
 *
 * `out` is a copy of `in` with the new samples, count, rate, bandwidth and decimation. The count can differ
 * from block to block and can be 0. The samples are floats on the input's scale, and live until the next
 * `DSP_DDC_` call on this handle. With no offset and a factor of 1, `out` is simply `in`.
 *
 * Factors from 128 up work in fixed point, in steps of 1/256: scale float input like 16-bit samples.
 *
 * @return ::RC_SampleFormatInvalid for an unknown `Profile.DataFormat`; ::RC_Failed before
 * DSP_DDC_Configuration().
 */
VEXO_API int32_t DSP_DDC_Execute(DspState** slot, const IQStream* in, IQStream* out);

/** @} */

/** @name Generators and array operations
 * @{ */

/** A tone to generate. */
typedef struct DSP_Sine {
    double Frequency;  /**< Of the tone. */
    float Amplitude;   /**< Peak value. */
    float Phase;       /**< At the first sample, in degrees. */
    double SampleRate; /**< Samples a second. */
    uint32_t Points;   /**< Samples to generate. */
} DSP_Sine;
VEXO_ASSERT_SIZE(DSP_Sine, 32);

/**
 * Writes `count` samples of Gaussian noise with a mean of 0 and a variance of 1. Each call is seeded with
 * the time in whole seconds, so calls within one second repeat each other.
 */
VEXO_API void DSP_GetWhiteGaussianNoise(uint32_t count, float* out);

/** Writes `Points` samples of a sine. */
VEXO_API void DSP_GenerateSineWaveform(float* out, const DSP_Sine* sine);

/** Writes `Points` samples of a sine to `i` and of a cosine to `q`. `Phase` moves only the sine. */
VEXO_API void DSP_NCO_Execute(const DSP_Sine* sine, float* i, float* q);

/** Writes the full convolution, `a_count` + `b_count` - 1 values. `out` must overlap neither input. */
VEXO_API void DSP_Convolution(const float* a, const float* b, uint32_t a_count, uint32_t b_count, float* out);

/**
 * Keeps every `factor`-th of `count` four-byte elements (`int16_t` pairs or `float` values), from the
 * first, without filtering. `out` receives `count` / `factor` elements, rounded down; none for a factor of 0.
 */
VEXO_API void DSP_Decimate(const uint32_t* in, uint32_t* out, uint64_t count, uint32_t factor);

/** @} */

#endif
