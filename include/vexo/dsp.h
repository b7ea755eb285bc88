/**
 * @file
 * Signal processing on arrays that the host already has. None of it needs an instrument.
 */
#ifndef VEXO_DSP_H
#define VEXO_DSP_H

#include "vexo/common.h"

/** How DSP_TraceSmooth() smooths. */
enum SmoothMethod {
    SmoothMethod_MovingAverage = 0, /**< The mean of the window around each point. */
    SmoothMethod_Median = 1,        /**< Its median; of an even count, the lower middle value. */
    SmoothMethod_Polynomial = 2     /**< One least-squares polynomial through all the points. */
};

#endif
