/**
 * @file
 * The power detector: the signal's level over time, detected in the instrument.
 *
 * It is configured, triggered and read like the IQ stream.
 */
#ifndef VEXO_DET_H
#define VEXO_DET_H

#include "vexo/common.h"

/** The settings of the power detector. DET_ProfileDeInit() fills in the defaults. */
typedef struct DET_Profile {
    double CenterFreq;       /**< As in ::IQS_Profile. */
    double RefLevel;         /**< As in ::IQS_Profile. */
    uint32_t Decimation;     /**< As in ::IQS_Profile, but raised where the band would reach below 0 Hz. */
    int32_t InputSelect;     /**< As in ::IQS_Profile. */
    uint32_t BusTimeout;     /**< As in ::IQS_Profile. */
    int32_t TriggerSource;   /**< As in ::IQS_Profile. */
    int32_t TriggerOptionA;  /**< As in ::IQS_Profile. */
    uint32_t TriggerMode;    /**< As in ::IQS_Profile. */
    uint64_t SampleCount;    /**< Points in one counted acquisition, at least 32. */
    int32_t TriggerOptionB;  /**< As in ::IQS_Profile. */
    int32_t TriggerOptionC;  /**< As in ::IQS_Profile. */
    double TriggerLevel;     /**< As in ::IQS_Profile. */
    double PreTriggerTime;   /**< As in ::IQS_Profile. */
    double TriggerDelay;     /**< As in ::IQS_Profile. */
    double PostTriggerTime;  /**< As in ::IQS_Profile. */
    int32_t TriggerOptionD;  /**< As in ::IQS_Profile. */
    double TriggerWindow;    /**< As in ::IQS_Profile. */
    uint8_t RepeatEnable;    /**< As in ::IQS_Profile. */
    double RepeatPeriod;     /**< As in ::IQS_Profile. */
    uint16_t RepeatCount;    /**< As in ::IQS_Profile. */
    int32_t Detector;        /**< The instrument's detector 0, 1, 2 or 6. 3 to 5 come back as 0. */
    uint16_t DetectionRatio; /**< Decimated samples that make one point, 1 to 4095. */
    uint32_t GainPolicy;     /**< As in ::IQS_Profile. */
    uint32_t FirstGainState; /**< As in ::IQS_Profile. */
    uint8_t IFGainRow;       /**< As in ::IQS_Profile. */
    uint8_t IFGainColumn;    /**< As in ::IQS_Profile. */
    uint8_t Spare1;          /**< As in ::IQS_Profile. */
    int32_t SyncMode;        /**< As in ::IQS_Profile. */
    double RefClockFreq;     /**< As in ::IQS_Profile. */
    uint8_t RefClockSelect;  /**< As in ::IQS_Profile. */
    uint32_t Reserved1;      /**< As in ::IQS_Profile. */
    uint64_t Reserved2;      /**< As in ::IQS_Profile. */
    int8_t Atten;            /**< As in ::IQS_Profile. */
    int32_t OffsetMode;      /**< 0 or 1; passed to the instrument. */
    int32_t QDCMode;         /**< As in ::IQS_Profile. */
    float QDCTerm1;          /**< As in ::IQS_Profile. */
    float QDCTerm2;          /**< As in ::IQS_Profile. */
    float QDCTerm3;          /**< As in ::IQS_Profile. */
    int8_t OffsetA;          /**< As in ::IQS_Profile. */
    int8_t OffsetB;          /**< As in ::IQS_Profile. */
    int32_t AuxMode;         /**< As in ::IQS_Profile. */
} DET_Profile;
VEXO_ASSERT_SIZE(DET_Profile, 208);

/** The settings of the power detector that most hosts need. The others keep their defaults. */
typedef struct DET_EZProfile {
    double CenterFreq;       /**< As in ::DET_Profile. */
    double RefLevel;         /**< As in ::DET_Profile. */
    uint32_t Decimation;     /**< As in ::DET_Profile. */
    int32_t InputSelect;     /**< As in ::DET_Profile. */
    uint32_t BusTimeout;     /**< As in ::DET_Profile. */
    int32_t TriggerSource;   /**< As in ::DET_Profile. */
    int32_t TriggerOptionA;  /**< As in ::DET_Profile. */
    uint32_t TriggerMode;    /**< As in ::DET_Profile. */
    uint64_t SampleCount;    /**< As in ::DET_Profile. */
    double TriggerLevel;     /**< As in ::DET_Profile. */
    double TriggerWindow;    /**< As in ::DET_Profile. */
    uint32_t Detector;       /**< As in ::DET_Profile. */
    uint16_t DetectionRatio; /**< As in ::DET_Profile. */
    uint32_t FirstGainState; /**< As in ::DET_Profile. */
    uint8_t IFGainRow;       /**< As in ::DET_Profile. */
    uint32_t SyncMode;       /**< As in ::DET_Profile. */
    double RefClockFreq;     /**< As in ::DET_Profile. */
} DET_EZProfile;
VEXO_ASSERT_SIZE(DET_EZProfile, 96);

/** How a configured power detector's points arrive. */
typedef struct DET_Info {
    uint64_t PacketCount;     /**< Reads for one counted acquisition; 1 for a continuous stream. */
    uint64_t TotalPoints;     /**< Points in one counted acquisition; 0 for a continuous stream. */
    uint64_t TotalBytes;      /**< The same in bytes. */
    uint32_t PointsPerPacket; /**< Points in one read. An acquisition's last read holds what is left. */
    uint32_t BytesPerPacket;  /**< The same in bytes. */
    double SecondsPerPoint;   /**< From one point to the next. */
    uint32_t GainCode;        /**< As in ::IQS_StreamInfo. */
} DET_Info;
VEXO_ASSERT_SIZE(DET_Info, 48);

/** Fills in the model's defaults: 4096 points at 1 GHz for each DET_BusTriggerStart(). */
VEXO_API int32_t DET_ProfileDeInit(DeviceObject** slot, DET_Profile* profile);

/** Like DET_ProfileDeInit(), for the short profile. */
VEXO_API int32_t DET_EZProfileDeInit(DeviceObject** slot, DET_EZProfile* profile);

/**
 * Like IQS_Configuration(), for the power detector. The virtual bus has none, and gives ::RC_DeviceNotReady.
 *
 * The least time-out that is applied does not grow with `DetectionRatio`: choose a `BusTimeout` that covers
 * `PointsPerPacket * SecondsPerPoint`.
 */
VEXO_API int32_t DET_Configuration(DeviceObject** slot, const DET_Profile* in, DET_Profile* out,
                                   DET_Info* info);

/** Like DET_Configuration(), for the short profile. */
VEXO_API int32_t DET_EZConfiguration(DeviceObject** slot, const DET_EZProfile* in, DET_EZProfile* out,
                                     DET_Info* info);

/**
 * Reads the next packet into `points`, which must hold `PointsPerPacket` values. A point `p` is
 * 10 log10(20 (p * scale)^2) dBm. So that the logarithm exists, a point of 0 is delivered as 1, and so is
 * a peak of 0 in the peak level of `aux`.
 *
 * @return ::RC_OverRange with everything but `aux`. With any other code nothing is written; they are those
 * of IQS_GetIQStream_PM1(). A packet that brings other than `PointsPerPacket` points, or than what is left
 * for the last packet of an acquisition, is ::RC_PacketMismatch. So is one whose points or peak are not all
 * finite, and one that says it was taken higher than a sweep of this model can reach, or for which the
 * calibration gives no finite `scale`. A read with data has finite points, peak level and `scale`.
 */
VEXO_API int32_t DET_GetPowerStream(DeviceObject** slot, float* points, float* scale, TriggerInfo* trigger,
                                    MeasAuxInfo* aux);

/** Triggers an acquisition when the source is ::TriggerSource_Bus. */
VEXO_API int32_t DET_BusTriggerStart(DeviceObject** slot);

/** Ends a stream that DET_BusTriggerStart() started. Packets already under way can still be read. */
VEXO_API int32_t DET_BusTriggerStop(DeviceObject** slot);

/** Tells the instrument to synchronise its trigger timer. */
VEXO_API int32_t DET_SyncTimer(DeviceObject** slot);

/** The same as DET_SyncTimer(). */
VEXO_API int32_t DET_SyncTimerByExtTrigger_Single(DeviceObject** slot);

#endif
