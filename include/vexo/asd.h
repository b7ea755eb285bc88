/**
 * @file
 * Analogue modulation: baseband waveforms for a transmitter, and demodulation of received IQ blocks.
 *
 * A generator writes `*count` values to each of its arrays and continues where the handle's last call
 * stopped. Values beyond the range of `int16_t` are clipped. An array of no elements, such as those of a
 * block without samples, may be null.
 */
#ifndef VEXO_ASD_H
#define VEXO_ASD_H

#include "vexo/common.h"

/** A modulation handle. It carries phases from one block to the next, and they start at 0. */
typedef struct AsdState AsdState;

/** Makes a handle and stores it in `slot`. */
VEXO_API void ASD_Open(AsdState** slot);

/**
 * Destroys a handle and empties the slot. A second close then does nothing, and a later call with that slot
 * returns ::RC_Failed. A copy of the slot is not emptied and must not be used.
 */
VEXO_API void ASD_Close(AsdState** slot);

/** Shapes of the modulating signal. Any other value gives zeros. */
enum WaveType {
    WaveType_Sine = 0,      /**< From -1 to 1. */
    WaveType_Cosine = 1,    /**< From -1 to 1. */
    WaveType_Sawtooth = 2,  /**< Rises from -0.5 to 0.5. */
    WaveType_Triangle = 3,  /**< From -0.5 to 0.5, at half the frequency. A fall begun keeps its slope. */
    WaveType_Quadrature = 5 /**< Two in one value: (floor(16384 cos x) + sin x / 4) / 16384. */
};

/** Generates a ::WaveType. A `reset` of 1 starts it from phase 0. */
VEXO_API int32_t ASD_GenerateSignalWaveform(AsdState** slot, uint32_t type, double frequency,
                                            double sample_rate, int32_t reset, float* out,
                                            const int32_t* count);

/** Where amplitude modulation puts the signal. Any other value leaves I and Q as they are. */
enum AMMode {
    AMMode_DoubleSideband = 0, /**< On I; Q is 0. */
    AMMode_LowerSideband = 1,  /**< The sine of ::WaveType_Quadrature on I, and its cosine on Q. */
    AMMode_UpperSideband = 2   /**< Its cosine on I, and its sine on Q. */
};

/** An amplitude-modulated signal. */
typedef struct ASD_AMProfile {
    double SignalFreq; /**< Of the modulating signal. */
    double Depth;      /**< Modulation depth, 1 for full. Used only with a carrier. */
    double SampleRate; /**< Samples a second. */
    int16_t Amplitude; /**< The peak at full depth. The carrier, or a signal without one, is half of it. */
    int32_t Reset;     /**< 1 starts the modulating signal from phase 0. */
    uint32_t WaveType; /**< A ::WaveType. */
    uint32_t AMMode;   /**< An ::AMMode. */
    uint32_t Carrier;  /**< 1 keeps the carrier; anything else suppresses it. */
} ASD_AMProfile;
VEXO_ASSERT_SIZE(ASD_AMProfile, 48);

/** Generates the modulating signal into `signal`, and the modulated one into `i` and `q`. */
VEXO_API int32_t ASD_GenerateAMWaveform(AsdState** slot, const ASD_AMProfile* profile, float* signal,
                                        int16_t* i, int16_t* q, const int32_t* count);

/** A frequency-modulated signal. */
typedef struct ASD_FMProfile {
    double SignalFreq; /**< Of the modulating signal. */
    double Deviation;  /**< The offset from the carrier when the modulating signal is 1. */
    double SampleRate; /**< Samples a second. */
    int16_t Amplitude; /**< Magnitude of every IQ pair. */
    int32_t Reset;     /**< 1 starts the modulating signal from phase 0. The carrier's phase runs on. */
    uint32_t WaveType; /**< A ::WaveType. */
} ASD_FMProfile;
VEXO_ASSERT_SIZE(ASD_FMProfile, 40);

/** Generates the modulating signal into `signal`, and the modulated one into `i` and `q`. */
VEXO_API int32_t ASD_GenerateFMWaveform(AsdState** slot, const ASD_FMProfile* profile, float* signal,
                                        int16_t* i, int16_t* q, const int32_t* count);

/** A train of pulses. */
typedef struct ASD_PulseProfile {
    double PulseRate;      /**< Pulses a second. */
    double SampleRate;     /**< Samples a second. */
    double OffAttenuation; /**< How far the level drops between pulses, in dB. */
    double DutyCycle;      /**< Share of each period, from its start, that the pulse is on. */
    int16_t Amplitude;     /**< Of both I and Q during a pulse. */
    int32_t Reset;         /**< 1 starts a new period. */
} ASD_PulseProfile;
VEXO_ASSERT_SIZE(ASD_PulseProfile, 40);

/** Generates pulses, the same on `i` and on `q`. */
VEXO_API int32_t ASD_GeneratePulseWaveform(AsdState** slot, const ASD_PulseProfile* profile, int16_t* i,
                                           int16_t* q, const int32_t* count);

/**
 * Writes the offset from the centre frequency of each of the `SamplesPerPacket` pairs of `stream`, and
 * their mean. A `reset` other than 0 says that the block does not continue the last one: the first
 * frequency then means nothing and stays out of the mean. The mean of no values is 0.
 *
 * @return -8 if the samples are in no ::IQDataFormat.
 */
VEXO_API int32_t ASD_Demodulate_FM(AsdState** slot, const IQStream* stream, uint8_t reset, float* frequencies,
                                   double* mean);

/**
 * Writes by what share the magnitude of each of the `SamplesPerPacket` pairs of `stream` exceeds the
 * block's carrier, so that the peak is the modulation depth. A block without a carrier gives zeros.
 * An unknown format counts as ::IQDataFormat_Float.
 */
VEXO_API int32_t ASD_Demodulate_AM(const IQStream* stream, float* out);

#endif
