/**
 * @file
 * The vector signal generator, which plays waveforms from the instrument's memory. Configure it, set the
 * start address, download, and trigger. Downloads need USB.
 *
 * Addresses count IQ samples: an `int16_t` I and an `int16_t` Q, four bytes. With framing the header and
 * tail of each transfer take up addresses too.
 */
#ifndef VEXO_VSG_H
#define VEXO_VSG_H

#include "vexo/common.h"

/** What the generator plays. */
enum VSG_GeneratorMode {
    VSG_GeneratorMode_Off = 0,     /**< No output. */
    VSG_GeneratorMode_Stream = 1,  /**< Samples as they come from the host. */
    VSG_GeneratorMode_Memory = 2,  /**< The waveform memory. */
    VSG_GeneratorMode_Carrier = 4, /**< The carrier alone. */
    VSG_GeneratorMode_Private = 8  /**< The `Mode` of ::VSG_PrivateParam. Comes back as 0. */
};

/** The settings of the generator. Fields mean what those of the same names in ::SIG_Profile do. */
typedef struct VSG_Profile {
    double CenterFreq;         /**< Carrier frequency. */
    double OutputLevel;        /**< The level wanted. Comes back as the level achieved. */
    double SampleClock;        /**< Clock of the DAC on models 80 to 89. */
    double SampleWidth;        /**< In bits. */
    uint32_t PlayParamP2;      /**< Passed to the instrument. */
    int32_t RepeatCount;       /**< How often the memory is played. Negative means without end. */
    uint32_t PlayParamP3;      /**< Passed to the instrument. */
    uint32_t PlayParamP4;      /**< Passed to the instrument. */
    uint32_t PlayStartAddress; /**< First sample played. */
    uint32_t PlayEndAddress;   /**< Last sample played. */
    double RefClockFreq;       /**< Frequency of the reference clock. */
    uint32_t SyncMode;         /**< Reference synchronisation. Comes back as the state found, 0 or 1. */
    uint32_t GeneratorMode;    /**< A ::VSG_GeneratorMode. */
    uint32_t LevelCapSelector; /**< 0 to 5. 1 and 5 keep the level within the receiver's `RefLevel`. */
    uint32_t PlayParamP1;      /**< Only its low byte is sent. */
} VSG_Profile;
VEXO_ASSERT_SIZE(VSG_Profile, 80);

/** The fields of ::SIG_Profile that ::VSG_Profile lacks. The device keeps one set for its configurations. */
typedef struct VSG_PrivateParam {
    double SweepStartFreq;      /**< First frequency of a frequency sweep. */
    double SweepStopFreq;       /**< Its last frequency. */
    double SweepStepFreq;       /**< Its step. */
    double LevelSweepStart;     /**< First level of a level sweep. */
    double LevelSweepStop;      /**< Its last level. */
    double LevelSweepStep;      /**< Its step, in dB. */
    double DwellTime;           /**< Time on each point of a sweep, in milliseconds. */
    int32_t Mode;               /**< A ::SIG_Mode, used with ::VSG_GeneratorMode_Private. */
    int32_t SubMode;            /**< 0 to 2. */
    int16_t OffsetLow;          /**< Low half of the offset word. */
    int16_t OffsetHigh;         /**< High half of the offset word. */
    uint16_t WordE;             /**< Passed to the instrument. */
    uint16_t WordF;             /**< Passed to the instrument. */
    double GainFactorI;         /**< Gain of I. */
    double GainFactorQ;         /**< Gain of Q. */
    double CountG;              /**< Sent as a 32-bit integer. */
    int32_t SelectorH;          /**< 0 to 4. */
    int32_t SelectorJ;          /**< 0 to 3. */
    int32_t SelectorK;          /**< 0 to 3. */
    int32_t SelectorL;          /**< 0 or 1. */
    int32_t SelectorM;          /**< 0 or 1. */
    uint32_t ConfigurationOnly; /**< 1 loads the settings; 0 also stops and starts the transmitter. */
    uint32_t Framing;           /**< 1 gives each transfer of samples a header and a tail; else 0. */
    uint8_t ManualCode0;        /**< First attenuator in ::SIG_Mode_ManualCodes. */
    uint8_t ManualCode1;        /**< Second attenuator. */
    uint8_t ManualCode2;        /**< Third attenuator. */
    uint8_t ManualFlag0;        /**< First switch. */
    uint8_t ManualFlag1;        /**< Second switch. */
} VSG_PrivateParam;
VEXO_ASSERT_SIZE(VSG_PrivateParam, 136);

/** What a waveform file held, and where it went. */
typedef struct VSG_DownloadRecord {
    uint32_t DataBytes;    /**< Size of the file's "data" chunk. */
    uint32_t IQSamples;    /**< The same in samples. */
    uint32_t StartAddress; /**< The address last set; for later files of a series, the file's own. */
    uint32_t EndAddress;   /**< Last address written, padding included. */
    uint32_t NextAddress;  /**< Where the next download goes. */
    uint32_t Length;       /**< Addresses from `StartAddress` to `EndAddress`. */
    uint32_t BeyondMemory; /**< 1 if `EndAddress` is above 2^30. */
    uint32_t HeaderWord;   /**< Bytes 12 to 15 of the file. */
    double SampleRate;     /**< As the file states it. */
} VSG_DownloadRecord;
VEXO_ASSERT_SIZE(VSG_DownloadRecord, 40);

/** The room that each name has in VSG_Download_IQFiles(). */
#define VEXO_WAVEFORM_NAME_BYTES 128

/** Fills in the defaults, and resets the device's private parameters to theirs. */
VEXO_API int32_t VSG_ProfileDeInit(DeviceObject** slot, VSG_Profile* profile);

/** Resets the device's private parameters to their defaults, and copies those to `params`. */
VEXO_API int32_t VSG_PrivateParamDeInit(DeviceObject** slot, VSG_PrivateParam* params);

/** Replaces the device's private parameters. Call VSG_Configuration() next: nothing is sent here. */
VEXO_API int32_t VSG_UpdatePrivateParam(DeviceObject** slot, const VSG_PrivateParam* params);

/**
 * Applies `in` with the private parameters and reports the result in `out`, which may be the same record.
 *
 * @return ::RC_ModelNotSupported outside models 50 to 59 and 80 to 89; else as SIG_Configuration(), whose
 * rule for NaN and infinities covers the private parameters too.
 */
VEXO_API int32_t VSG_Configuration(DeviceObject** slot, const VSG_Profile* in, VSG_Profile* out);

/**
 * Sets where the next download goes. Those after it follow on. The instrument addresses its memory in
 * steps of 2 samples, or 8 on models 80 to 89, so use a multiple of that. `unused` is ignored.
 *
 * @return ::RC_DownloadAddressMismatch if the instrument does not confirm it; ::RC_BusTransferFailed or a
 * socket code if it cannot be asked.
 */
VEXO_API int32_t VSG_Download_SetStartAddress(DeviceObject** slot, uint32_t address, uint32_t unused);

/**
 * Downloads the "data" chunk of a WAV file with I and Q as its two 16-bit channels. It goes in transfers of
 * 16384 bytes, and without framing the last is filled up with zeros. Frames carry addresses in groups of 1, 2
 * or 4 (see `SampleWidth` in ::SIG_Profile), and drop an incomplete last group. The samples may fill all that
 * the chunk's 32-bit size can say, behind chunks of any size, so long as there are at most 4096 of those.
 *
 * @return ::RC_Failed, with nothing sent and `record` untouched, if the file cannot be opened, has no data
 * chunk among its first 4097, is shorter than it claims or larger than a WAV file can be, 4 GiB and 8 bytes.
 * Else as
 * SIG_SendIQStream(), for the first transfer that fails.
 */
VEXO_API int32_t VSG_Download_IQFile(DeviceObject** slot, const char* path, VSG_DownloadRecord* record);

/**
 * Downloads `count` files one behind the other, and stops with the code of the first that fails. `paths`
 * holds `count` times ::VEXO_WAVEFORM_NAME_BYTES characters, and `records` receives a record for each.
 */
VEXO_API int32_t VSG_Download_IQFiles(DeviceObject** slot, const char* paths, VSG_DownloadRecord* records,
                                      uint32_t count);

/**
 * Downloads `samples` values from each of two arrays, in one transfer. `start_address` receives the address
 * last set with VSG_Download_SetStartAddress(), and `end_address` the last one written since.
 *
 * @return As SIG_SendIQStream(), and ::RC_NotSupported for 2 GiB or more.
 */
VEXO_API int32_t VSG_Download_IQData(DeviceObject** slot, const int16_t* i, const int16_t* q,
                                     uint32_t samples, uint32_t* start_address, uint32_t* end_address);

/** Like VSG_Download_IQData(), for one array. `values` counts every `int16_t` in it: two to a sample. */
VEXO_API int32_t VSG_Download_IQData_Interleave(DeviceObject** slot, const void* iq, uint32_t values,
                                                uint32_t* start_address, uint32_t* end_address);

/** The same as SIG_UpdateHeaderTailSize(). A framed file download chooses sizes of its own. */
VEXO_API int32_t VSG_UpdateHeaderTailSize(DeviceObject** slot, uint32_t* header, uint32_t* tail);

/** The same as SIG_BusTriggerStart(). */
VEXO_API int32_t VSG_BusTriggerStart(DeviceObject** slot);

#endif
