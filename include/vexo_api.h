/**
 * @file
 * Includes the header of every family.
 *
 * @mainpage
 * Include vexo_api.h and link with `-lvexo_api`.
 *
 * What holds for every function:
 * - The result is an ::ApiReturnCode unless its declaration says otherwise.
 * - A handle is a pointer that lives in a slot of the caller's, and functions take the slot's address.
 * - A null pointer that the call needs, an empty slot, or an internal failure such as running out of
 *   memory gives ::RC_Failed. A function without a result then does nothing.
 * - One handle serves one thread at a time. Different handles share nothing.
 * - Frequencies are in Hz, levels in dBm, times in seconds and temperatures in hundredths of a degree
 *   Celsius, unless a field says otherwise.
 *
 * From here:
 * - [Each mode's calls](../docs/modes.md), in the order that they are made.
 * - [What to do about each return code](../docs/return-codes.md).
 * - The examples in examples/: @ref sweep.c, @ref iq_stream.c, @ref network_analyser.c and @ref version.c.
 */
#ifndef VEXO_API_H
#define VEXO_API_H

#include "vexo/analysis.h"
#include "vexo/asd.h"
#include "vexo/asg.h"
#include "vexo/cal.h"
#include "vexo/common.h"
#include "vexo/det.h"
#include "vexo/device.h"
#include "vexo/dsp.h"
#include "vexo/firmware.h"
#include "vexo/iqs.h"
#include "vexo/meas.h"
#include "vexo/network.h"
#include "vexo/rta.h"
#include "vexo/sig.h"
#include "vexo/swp.h"
#include "vexo/vna.h"
#include "vexo/vsg.h"

#endif
