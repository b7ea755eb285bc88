/**
 * @file
 * The IQ stream: blocks of complex baseband samples around a centre frequency.
 *
 * Configure, trigger, then read one block at a time. An instrument receives in one mode at a time, and the
 * trigger and timer commands of every mode act on whichever was configured last.
 */
#ifndef VEXO_IQS_H
#define VEXO_IQS_H

#include "vexo/common.h"

/** The settings of an IQ stream that most hosts need. The others keep their defaults. */
typedef struct IQS_EZProfile {
    double CenterFreq;       /**< As in ::IQS_Profile. */
    double RefLevel;         /**< As in ::IQS_Profile. */
    uint32_t Decimation;     /**< As in ::IQS_Profile. */
    int32_t InputSelect;     /**< As in ::IQS_Profile. */
    uint32_t BusTimeout;     /**< As in ::IQS_Profile. */
    int32_t TriggerSource;   /**< As in ::IQS_Profile. */
    int32_t TriggerOptionA;  /**< As in ::IQS_Profile. */
    uint32_t TriggerMode;    /**< As in ::IQS_Profile. */
    uint64_t SampleCount;    /**< As in ::IQS_Profile. */
    double TriggerLevel;     /**< As in ::IQS_Profile. */
    double TriggerWindow;    /**< As in ::IQS_Profile. */
    uint32_t DataFormat;     /**< As in ::IQS_Profile. */
    uint32_t FirstGainState; /**< As in ::IQS_Profile. */
    uint8_t IFGainRow;       /**< As in ::IQS_Profile. */
    uint32_t SyncMode;       /**< As in ::IQS_Profile. */
    double RefClockFreq;     /**< As in ::IQS_Profile. */
    double NativeSampleRate; /**< As in ::IQS_Profile. */
    uint8_t Spare2;          /**< As in ::IQS_Profile. */
} IQS_EZProfile;
VEXO_ASSERT_SIZE(IQS_EZProfile, 104);

/** Fills in the model's defaults: 4096 int16 samples around 1 GHz for each IQS_BusTriggerStart(). */
VEXO_API int32_t IQS_ProfileDeInit(DeviceObject** slot, IQS_Profile* profile);

/** Like IQS_ProfileDeInit(), for the short profile. */
VEXO_API int32_t IQS_EZProfileDeInit(DeviceObject** slot, IQS_EZProfile* profile);

/**
 * Starts the receiver with `in`. A value that the model cannot take is replaced by one that it can: `out`,
 * which may be `in`, says what was applied, and `info` how the samples will arrive.
 *
 * On the virtual bus this only sets up a synthetic tone of `SampleCount` int16 or int32 samples, at most
 * 2^24 of them (more is ::RC_InvalidConfiguration), and writes nothing but `info->SamplesPerPacket`.
 *
 * @return ::RC_InvalidConfiguration for a NaN or on a model without a receiver: a profile that the instrument
 * cannot run, for which it has no code of its own. ::RC_NotSupported, with no record sent, when the
 * calibration offers no gain state for the reference level. ::RC_BusTransferFailed, ::RC_DeviceNotReady or
 * a socket code if the instrument did not take the profile; configure again before reading.
 */
VEXO_API int32_t IQS_Configuration(DeviceObject** slot, const IQS_Profile* in, IQS_Profile* out,
                                   IQS_StreamInfo* info);

/** Like IQS_Configuration(), for the short profile. */
VEXO_API int32_t IQS_EZConfiguration(DeviceObject** slot, const IQS_EZProfile* in, IQS_EZProfile* out,
                                     IQS_StreamInfo* info);

/**
 * Reads the next block. The samples are not copied: `stream->IQSampleData` points into the library's
 * receive buffer, and is good until the next read of any mode on this device.
 *
 * Keep using one record, zeroed at first. Its `Profile` is rewritten only by the first read after a
 * configuration, or when its centre frequency is not the one in force.
 *
 * A block that the instrument or the link dropped is not reported: the next one reads as usual, and nothing
 * in the record shows the gap. The `TimeStamp` that IQS_GetIQStream() gives in `aux` does.
 *
 * @return ::RC_OverRange with the samples, their scale, the peak and the trigger events, but with
 * `StreamInfo`, `DeviceInfo` and `DeviceState` not refreshed from the packet. With any other code there are
 * no samples: ::RC_InvalidConfiguration before IQS_Configuration(), ::RC_PacketTimeout while the trigger is
 * awaited, ::RC_PacketMismatch, an `RC_StatusBit` code, or a failure of the link.
 *
 * `StreamInfo` is worked out from the packet: its length tells the samples that it brings, and its count
 * the acquisition's `TotalSamples`. The last packet of a counted acquisition of several brings only what is
 * left; its `SamplesPerPacket` and `BytesPerPacket` are then its own, and `PacketCount` is `TotalSamples`
 * over them, rounded up. A packet whose samples are not in the configured `DataFormat`, that brings other
 * than a full packet's samples or, as the last, what is left, or that counts its acquisition otherwise than
 * the configuration did (`TotalSamples`, or `SamplesPerPacket` in a continuous stream), is
 * ::RC_PacketMismatch. So is one that says it was taken higher than a sweep of this model can reach, or for
 * which the calibration gives no finite `SampleScale`. A block whose peak is 0 has the `PeakPower` of a peak
 * of 1.
 */
VEXO_API int32_t IQS_GetIQStream_PM1(DeviceObject** slot, IQStream* stream);

/**
 * Like IQS_GetIQStream_PM1(), with loose outputs: `*samples` and `*scale` are its `IQSampleData` and
 * `SampleScale`. With ::RC_OverRange, only the two peak fields of `aux` are written.
 */
VEXO_API int32_t IQS_GetIQStream(DeviceObject** slot, void** samples, float* scale, TriggerInfo* trigger,
                                 MeasAuxInfo* aux);

/**
 * Like IQS_GetIQStream_PM1(), but only copies raw samples, also with ::RC_OverRange: 4 bytes for each
 * sample of the block, the size of an int16 pair, whatever the format, and never more than the block holds.
 * That is the whole of an int16 or int8 block, but only the first half of an int32 one; the whole int32
 * block is at `IQSampleData` after IQS_GetIQStream_PM1().
 *
 * So `samples` must hold `SamplesPerPacket` x 4 bytes, or the `BytesPerPacket` if that is fewer (int8), of
 * what IQS_Configuration() reported; a packet that brings more is ::RC_PacketMismatch. The last, shorter
 * packet of an acquisition is copied by the same rule for its own samples, and the rest is left as it was.
 */
VEXO_API int32_t IQS_GetIQStream_Data(DeviceObject** slot, void* samples);

/** Triggers an acquisition when the source is ::TriggerSource_Bus. */
VEXO_API int32_t IQS_BusTriggerStart(DeviceObject** slot);

/** Ends a stream that IQS_BusTriggerStart() started. Packets already under way can still be read. */
VEXO_API int32_t IQS_BusTriggerStop(DeviceObject** slot);

/** Tells the instrument to synchronise its trigger timer. */
VEXO_API int32_t IQS_SyncTimer(DeviceObject** slot);

/** The same as IQS_SyncTimer(). */
VEXO_API int32_t IQS_SyncTimerByExtTrigger_Single(DeviceObject** slot);

/**
 * Readies one of several instruments for a common start: waits for a pulse at the trigger input, for at most
 * ten bus time-outs, and then applies `profile` as IQS_Configuration() does.
 *
 * @return ::RC_PacketTimeout if no pulse came; `profile` has then not been applied. A profile that
 * IQS_Configuration() refuses with ::RC_InvalidConfiguration or ::RC_NotSupported is refused so at once.
 */
VEXO_API int32_t IQS_MultiDevice_WaitExternalSync(DeviceObject** slot, const IQS_Profile* profile);

/** Tells one of several synchronised instruments to run. */
VEXO_API int32_t IQS_MultiDevice_Run(DeviceObject** slot);

#endif
