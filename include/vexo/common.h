/**
 * @file
 * Return codes, the library's version, and the records that several families share.
 */
#ifndef VEXO_COMMON_H
#define VEXO_COMMON_H

#include <assert.h>
#include <stdint.h>

/** Marks an exported function. */
#ifdef __cplusplus
#define VEXO_API extern "C" __attribute__((visibility("default")))
#else
#define VEXO_API __attribute__((visibility("default")))
#endif

/** Stops the build where a compiler lays a record out differently from the library. */
#define VEXO_ASSERT_SIZE(record, bytes) \
    static_assert(sizeof(record) == (bytes), "unexpected size of " #record)

/**
 * The result of a call. Functions return it as `int32_t`, because a few hand on a status word of the
 * instrument's that has no name here. Anything but 0 is a failure, except where it says "warning".
 */
typedef enum ApiReturnCode {
    RC_Ok = 0,                         /**< Success. */
    RC_Failed = -1,                    /**< No link, a failed data transfer, or an unusable argument. */
    RC_TraceEdgeMissing = -2,          /**< What an analysis needs to find is off the trace. */
    RC_RFCalFileMissing = -3,          /**< No usable RF calibration file; for an x-dB bandwidth, no edge. */
    RC_IFCalFileMissing = -4,          /**< No usable IF calibration file or measurement correction file. */
    RC_ModelSetupFailed = -6,          /**< Never returned: setting up a model's limits cannot fail. */
    RC_StrategyDownloadFailed = -7,    /**< The frequency or gain strategy did not reach the instrument. */
    RC_BusTransferFailed = -8,         /**< An instruction or a register query failed. */
    RC_PacketMismatch = -9,            /**< A data packet is damaged, foreign, or not what was configured. */
    RC_PacketTimeout = -10,            /**< No data packet came in time. */
    RC_DeviceNotReady = -11,           /**< The instrument did not take a control step. */
    RC_OverRange = -12,                /**< Warning: the input is overdriven. The data is delivered. */
    RC_StatusBit0Clear = -15,          /**< The instrument reports a fault: status bit 0 is clear. */
    RC_StatusBit3Clear = -16,          /**< The instrument reports a fault: status bit 3 is clear. */
    RC_StatusBit2Clear = -17,          /**< The instrument reports a fault: status bit 2 is clear. */
    RC_StatusBit1Clear = -18,          /**< Status bit 1 is clear; from a factory scan, any of bits 0 to 3. */
    RC_StatusBit8Clear = -19,          /**< The instrument reports a fault: status bit 8 is clear. */
    RC_FirmwareFileOpenFailed = -20,   /**< The firmware image could not be read. */
    RC_FirmwareStartFailed = -21,      /**< The loader did not accept the start of an update. */
    RC_FirmwareEraseTimeout = -22,     /**< The FPGA loader never finished erasing. */
    RC_FirmwareBlockRejected = -23,    /**< The GNSS receiver refused a frame. */
    RC_FirmwareFinishFailed = -24,     /**< The FPGA loader could not be told to finish. */
    RC_VCKCalFileMissing = -27,        /**< Warning at open: no calibration-kit file. */
    RC_VCRCalFileMissing = -28,        /**< Warning at open: no stored network-analyser terms. */
    RC_TxLevelCalFileMissing = -29,    /**< Warning at open: no transmit-level file; built-in levels serve. */
    RC_RFCalDefaultUsed = -33,         /**< Warning at open: the model's generic RF calibration serves. */
    RC_IFCalDefaultUsed = -34,         /**< Warning at open: the model's generic IF calibration serves. */
    RC_StatusBit5Set = -36,            /**< The instrument reports a fault: status bit 5 is set. */
    RC_StatusBit15Set = -37,           /**< The instrument reports a fault: status bit 15 is set. */
    RC_StatusBit7Set = -38,            /**< The instrument reports a fault: status bit 7 is set. */
    RC_StatusBit6Set = -39,            /**< The instrument reports a fault: status bit 6 is set. */
    RC_VCKCalDefaultUsed = -40,        /**< Warning at open: the model's generic calibration kit serves. */
    RC_VCRCalDefaultUsed = -41,        /**< Warning at open: the model's generic analyser terms serve. */
    RC_TxLevelCalDefaultUsed = -42,    /**< Warning at open: the model's generic transmit levels serve. */
    RC_IQCalFileMissing = -43,         /**< No IQ calibration on a model that needs it. The device is open. */
    RC_IQCalDefaultUsed = -44,         /**< Warning at open: generic or neutral IQ correction serves. */
    RC_DownloadAddressMismatch = -45,  /**< The instrument never confirmed the waveform start address. */
    RC_OpenIQCheckFailed = -46,        /**< The IQ self-test at open failed ten times. */
    RC_NotSupported = -98,             /**< Not possible over this link, or an argument is outside its set. */
    RC_InvalidConfiguration = -99,     /**< The profile cannot be applied, or the mode is not configured. */
    RC_ModelNotSupported = -100,       /**< This model does not have the function. */
    RC_DecimationFactorInvalid = -201, /**< The down-converter cannot decimate by this factor. */
    RC_SampleFormatInvalid = -202,     /**< The samples are in no ::IQDataFormat. */
    RC_SocketConnectionReset = 10054,  /**< The connection was reset or is broken. */
    RC_SocketTimeout = 10060,          /**< The instrument's answer did not come, or came cut short. */
    RC_NetNoAnswer = 10062,            /**< No address announcement was heard. */
    RC_NetSetIPStatusBase = 10063,     /**< IP setting: added to the instrument's positive status. */
    RC_NetSetIPNoAnswer = 10065,       /**< IP setting: no interface completed the exchange. */
    RC_NetDeviceNotFound = 10069,      /**< IP setting: no instrument has the current address. */
    RC_NetSetIPNegStatusBase = 10070,  /**< IP setting: added to the magnitude of a negative status. */
    RC_NetReplyInvalid = 10076,        /**< A datagram was damaged, or no valid answer followed. */
    RC_NetIpconfigFailed = 10079,      /**< The host's network interfaces could not be listed. */
    RC_NetDiscoveryTimeout = 10080,    /**< Discovery heard nothing for two seconds. */
    RC_NetReceiveFailed = 10081        /**< Discovery could not listen. */
} ApiReturnCode;

/** @return The version of this interface, 14116. */
VEXO_API int32_t Get_APIVersion(void);

/** One open instrument. Device_Open() makes it and Device_Close() destroys it. */
typedef struct DeviceObject DeviceObject;

/** How I and Q are stored. Samples are interleaved pairs, I first. */
enum IQDataFormat {
    IQDataFormat_Int16 = 0, /**< `int16_t` pairs. */
    IQDataFormat_Int32 = 1, /**< `int32_t` pairs. */
    IQDataFormat_Int8 = 2,  /**< `int8_t` pairs. */
    IQDataFormat_Float = 6  /**< `float` pairs, which only the signal-processing functions produce. */
};

/** FFT windows. */
enum WindowType {
    WindowType_FlatTop = 0,         /**< True levels between bins; 3.77 bins wide. */
    WindowType_BlackmanNuttall = 1, /**< 1.976 bins wide; scaled to the flat-top's gain. */
    WindowType_Hann = 4             /**< For DSP_GetWindowCoefficient() only. */
};

/** How the video bandwidth follows from the resolution bandwidth. */
enum VBWMode {
    VBWMode_Manual = 0,    /**< As entered, but at least a thousandth of it. */
    VBWMode_Equal = 1,     /**< The same. */
    VBWMode_Tenth = 2,     /**< A tenth of it. */
    VBWMode_Hundredth = 3, /**< A hundredth of it. */
    VBWMode_Tenfold = 4    /**< Ten times as wide, up to 10 MHz: no video averaging. */
};

/** How the successive FFT frames of a hop or a real-time line are combined. */
enum FrameDetector {
    FrameDetector_Last = 0,           /**< The last frame. */
    FrameDetector_Maximum = 1,        /**< Each point's maximum. */
    FrameDetector_Average = 2,        /**< Each point's average. */
    FrameDetector_Minimum = 3,        /**< Each point's minimum. */
    FrameDetector_StrongestFrame = 4, /**< The frame with the most power. */
    FrameDetector_EveryFrame = 5,     /**< Not at all: each frame is delivered. */
    FrameDetector_PowerAverage = 6,   /**< Each point's average power, together with the video average. */
    FrameDetector_MaxMinPair = 7      /**< Each point's maximum and minimum; sweeps only. */
};

/** What starts an acquisition of a streaming mode. Sources 4 to 7 and 9 go to the instrument by number. */
enum TriggerSource {
    TriggerSource_FreeRun = 0,     /**< Nothing is waited for. */
    TriggerSource_External = 1,    /**< The trigger input. */
    TriggerSource_Bus = 2,         /**< The mode's `BusTriggerStart` function. */
    TriggerSource_PowerLevel = 3,  /**< The signal exceeding `TriggerLevel`. */
    TriggerSource_SpectrumMask = 8 /**< The spectrum crossing its mask; real-time spectrum only. */
};

/** How long an acquisition lasts. */
enum TriggerMode {
    TriggerMode_Counted = 0,   /**< Each trigger gives the configured amount of data. */
    TriggerMode_Continuous = 1 /**< One trigger starts a stream without end. */
};

/** Which gain state is taken when several cover the reference level. */
enum GainPolicy {
    GainPolicy_First = 0, /**< The lowest-numbered one. */
    GainPolicy_Last = 1   /**< The highest-numbered one. */
};

/** Where the terms that correct IQ imbalance come from. */
enum QDCMode {
    QDCMode_Off = 0,       /**< No correction. */
    QDCMode_Manual = 1,    /**< The profile's three terms. */
    QDCMode_Calibrated = 2 /**< The IQ calibration file. */
};

/** Who an instrument is. */
typedef struct DeviceInfo {
    uint64_t UID;                 /**< Unique id; part of the names of its calibration files. */
    uint16_t Model;               /**< Model code. */
    uint16_t HardwareVersion;     /**< Hardware version and fitted options. */
    uint32_t MCUFirmwareVersion;  /**< Microcontroller firmware version. */
    uint32_t FPGAFirmwareVersion; /**< FPGA firmware version. */
} DeviceInfo;
VEXO_ASSERT_SIZE(DeviceInfo, 24);

/** What an instrument reported about itself in a data packet or a query. */
typedef struct DeviceState {
    int16_t Temperature;      /**< Hundredths of a degree Celsius. */
    uint16_t StatusWord;      /**< The bits that the `RC_StatusBit` codes speak of. */
    uint16_t ConditionWord;   /**< From a packet, the same as `OverRangeWord`. */
    double GNSSTime;          /**< UTC date and time, packed; Device_AnysisGNSSTime() takes it apart. */
    uint32_t GNSSLatitude;    /**< As the GNSS receiver reports it. */
    uint32_t GNSSLongitude;   /**< As the GNSS receiver reports it. */
    uint16_t GainCodeWord;    /**< Bits 15-13 IF gain row, 12-8 its column, 7-5 gain state, 4-0 gain step. */
    uint64_t Frequency;       /**< Where the data was taken. */
    uint32_t BandAndPathWord; /**< Bits 7-0 RF band, bits 15-8 receive path. */
    uint32_t StateWordA;      /**< The instrument's own; passed on. */
    uint32_t ClockTerm1;      /**< The sample counter runs at `ClockTerm1 * ClockTerm2 / 2` Hz. */
    uint16_t StateWordB;      /**< The instrument's own; from packets only. */
    uint16_t OverRangeWord;   /**< Not 0 when the input is overdriven; from packets only. */
    uint16_t ClockTerm2;      /**< See `ClockTerm1`. */
    uint16_t GNSSFlags;       /**< Bits 1-0 status, 2 antenna, 3 DOCXO mode off, 15-8 satellites. */
} DeviceState;
VEXO_ASSERT_SIZE(DeviceState, 64);

/** The most events that a ::TriggerInfo holds. */
#define VEXO_MAX_TRIGGER_EVENTS 25

/** The trigger events of one packet of a streaming mode. */
typedef struct TriggerInfo {
    uint64_t TimeStamp;                            /**< In ticks of the sample counter. */
    uint16_t EventWord;                            /**< The instrument's own; passed on. */
    uint16_t EventCount;                           /**< As reported: it can exceed what the arrays hold. */
    uint32_t EventValues[VEXO_MAX_TRIGGER_EVENTS]; /**< The value of each event. */
    uint64_t EventTimes[VEXO_MAX_TRIGGER_EVENTS];  /**< The time of each event. */
    uint8_t EventFlags[VEXO_MAX_TRIGGER_EVENTS];   /**< 1 where the instrument flagged the event, else 255. */
} TriggerInfo;
VEXO_ASSERT_SIZE(TriggerInfo, 344);

/** The peak of a read, and the instrument's state while it measured. */
typedef struct MeasAuxInfo {
    uint32_t PeakIndex;       /**< Index of the peak among the values delivered. */
    float PeakLevel;          /**< Level of the peak. */
    int16_t Temperature;      /**< As in ::DeviceState. */
    uint16_t StatusWord;      /**< As in ::DeviceState. */
    uint16_t ConditionWord;   /**< As in ::DeviceState. */
    uint16_t GainCodeWord;    /**< As in ::DeviceState. */
    uint32_t BandAndPathWord; /**< As in ::DeviceState. */
    double TimeStamp;         /**< The sample counter in seconds; 0 if the packet gives no tick rate. */
    double GNSSTime;          /**< As in ::DeviceState. */
    uint32_t GNSSLatitude;    /**< As in ::DeviceState. */
    uint32_t GNSSLongitude;   /**< As in ::DeviceState. */
} MeasAuxInfo;
VEXO_ASSERT_SIZE(MeasAuxInfo, 48);

/**
 * The settings of an IQ stream. IQS_ProfileDeInit() fills in the defaults; IQS_Configuration() holds each
 * field to what the model can do and reports what it applied.
 */
typedef struct IQS_Profile {
    double CenterFreq;       /**< Centre frequency. */
    double RefLevel;         /**< Reference level: the strongest signal expected. */
    uint32_t Decimation;     /**< Rounded down to a power of two, at most 4096. */
    int32_t InputSelect;     /**< Which input is measured, on models with several. */
    uint32_t BusTimeout;     /**< The least time that a read waits for a packet, in milliseconds. */
    int32_t TriggerSource;   /**< A ::TriggerSource, 0 to 9. */
    int32_t TriggerOptionA;  /**< 0 or 1; passed to the instrument. */
    uint32_t TriggerMode;    /**< A ::TriggerMode. */
    uint64_t SampleCount;    /**< IQ pairs in one counted acquisition, at least 32. Even for int8. */
    int32_t TriggerOptionB;  /**< 0 or 3; passed to the instrument. */
    int32_t TriggerOptionC;  /**< 0 or 1; passed to the instrument. */
    double TriggerLevel;     /**< Threshold of the power-level trigger. */
    double PreTriggerTime;   /**< Pre-trigger time of the power-level trigger. */
    double TriggerDelay;     /**< From the trigger to the acquisition. */
    double PostTriggerTime;  /**< Post-trigger time. */
    int32_t TriggerOptionD;  /**< 0 to 4; passed to the instrument. */
    double TriggerWindow;    /**< With source 4, the time that the delay and all repetitions must fit in. */
    uint8_t RepeatEnable;    /**< 1 repeats a counted acquisition. */
    double RepeatPeriod;     /**< From one repetition to the next. */
    uint16_t RepeatCount;    /**< Repetitions minus one. */
    uint32_t DataFormat;     /**< An ::IQDataFormat. 32-bit samples need a decimation of 2 or more. */
    uint32_t GainPolicy;     /**< A ::GainPolicy. */
    uint32_t FirstGainState; /**< The lowest gain state that may be chosen, 0 or 1. */
    uint8_t IFGainRow;       /**< Row of the IF gain table. */
    uint8_t IFGainColumn;    /**< Column of the IF gain table. */
    uint8_t Spare1;          /**< Not used. */
    int32_t SyncMode;        /**< Synchronisation, 0 to 3. 0 and 1 come back as the state found. */
    double RefClockFreq;     /**< Frequency of the reference clock. */
    uint8_t RefClockSelect;  /**< 0 or 1; passed to the instrument. */
    uint32_t Reserved1;      /**< Comes back as 0. */
    uint64_t Reserved2;      /**< Comes back as 0. */
    double NativeSampleRate; /**< IQ sample rate before decimation. */
    uint8_t Spare2;          /**< Not used. */
    int8_t Atten;            /**< Attenuation in dB, which then decides `RefLevel`; -1 for automatic. */
    int32_t OffsetMode;      /**< 0 to 3. Mode 2 sends `OffsetA` and `OffsetB`. */
    int32_t QDCMode;         /**< A ::QDCMode. */
    float QDCTerm1;          /**< First imbalance term, 0.8 to 1.2. */
    float QDCTerm2;          /**< Scale of Q, 0.8 to 1.2. */
    float QDCTerm3;          /**< Share of Q taken from I, -0.2 to 0.2. */
    int8_t OffsetA;          /**< First offset, 0 to 127. */
    int8_t OffsetB;          /**< Second offset, 0 to 127. */
    int32_t AuxMode;         /**< 0 to 3; passed to the instrument. */
} IQS_Profile;
VEXO_ASSERT_SIZE(IQS_Profile, 208);

/** How a configured IQ stream arrives. */
typedef struct IQS_StreamInfo {
    double Bandwidth;          /**< Usable bandwidth, 0.8 of the sample rate. */
    double SampleRate;         /**< After decimation, which on some models is 4 or 16 times the profile's. */
    uint64_t PacketCount;      /**< Reads for one counted acquisition; 1 for a continuous stream. */
    uint64_t TotalSamples;     /**< IQ pairs in one counted acquisition; 0 for a continuous stream. */
    uint64_t TotalBytes;       /**< The same in bytes. */
    uint32_t SamplesPerPacket; /**< IQ pairs in one read. An acquisition's last read holds what is left. */
    uint32_t BytesPerPacket;   /**< The same in bytes. */
    uint32_t GainCode;         /**< From the top byte down: gain state, state-0 flag, first and last band. */
    uint32_t Reserved;         /**< Left as it is. */
} IQS_StreamInfo;
VEXO_ASSERT_SIZE(IQS_StreamInfo, 56);

/** One block of IQ samples, with all that is needed to interpret it. */
typedef struct IQStream {
    void* IQSampleData;             /**< In `Profile.DataFormat`. Whatever set it says how long it lives. */
    float SampleScale;              /**< Volts per unit: dBm = 10 log10(20 (I^2 + Q^2) SampleScale^2). */
    float PeakPower;                /**< Level of the block's strongest sample. */
    uint32_t PeakIndex;             /**< Index of that sample. */
    IQS_Profile Profile;            /**< The profile in force. */
    IQS_StreamInfo StreamInfo;      /**< Rate and size of the block. */
    struct TriggerInfo TriggerInfo; /**< The block's trigger events. */
    struct DeviceInfo DeviceInfo;   /**< The instrument that took it. */
    struct DeviceState DeviceState; /**< The instrument's state at the time. */
} IQStream;
VEXO_ASSERT_SIZE(IQStream, 720);

#endif
