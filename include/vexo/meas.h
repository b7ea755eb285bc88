/**
 * @file
 * Finding the strongest signal. Each search replaces the receiver's configuration with its own, so configure
 * a sweep or a stream again before reading it: the sizes that it reported no longer hold.
 */
#ifndef VEXO_MEAS_H
#define VEXO_MEAS_H

#include "vexo/common.h"
#include "vexo/swp.h"

/** For MEAS_FullSpanPeakSearch(). */
enum MEAS_Mode {
    MEAS_Mode_Plain = 0,    /**< The result as measured. Any value but 1 means this. */
    MEAS_Mode_Corrected = 1 /**< With the offsets of MEAS_LoadFile_CorrectData(). */
};

/**
 * Configures a sweep as SWP_Configuration() does, reads it once and reports its highest point.
 *
 * Points below 500 kHz are passed over, so a sweep that ends there reports its last point. Of equal points
 * the lowest in frequency wins. With the rms sweep detector `peak_power` is not written.
 *
 * @return 0 or the warning ::RC_OverRange, with the peak; else the code of the configuration or the read.
 */
VEXO_API int32_t MEAS_PeakSearch(DeviceObject** slot, const SWP_Profile* in, SWP_Profile* out,
                                 double* peak_freq, float* peak_power);

/**
 * Finds the strongest signal in the whole receive range, and measures it closely. `mode` is a ::MEAS_Mode.
 *
 * Up to ten sweeps bring the reference level to about 10 dB above the signal. Then 65,536 IQ samples, taken
 * at a decimation of 64, give its frequency and power; samples that are all 0 give the power of the least
 * magnitude that a float holds, about -759 dB before the scale. A search that succeeds leaves the stream
 * configured at 30 dBm.
 *
 * The stream is at most 2 MHz wide, less than the spacing of a default full-span trace. Set `IndexReport` in
 * `swp`, or ask for more `TracePoints`; otherwise the stream can miss the signal and measure noise.
 *
 * `swp` and `iqs` are working records: start from the defaults, and expect the search to rewrite their
 * frequencies, reference levels and reference clocks, and the stream's size, format and IF gain. `swp` must
 * enter its range as start and stop. `swp_out` and `iqs_out` get what was last applied.
 *
 * @return 0 with the peak. Any other code comes without one, ::RC_OverRange included.
 */
VEXO_API int32_t MEAS_FullSpanPeakSearch(DeviceObject** slot, uint32_t mode, SWP_Profile* swp,
                                         SWP_Profile* swp_out, IQS_Profile* iqs, IQS_Profile* iqs_out,
                                         double* peak_freq, double* peak_power);

/**
 * Loads the model's correction file, such as `CalFile/060_ff00aa00_correct.txt`. It gives the full-span
 * search its reference clock frequency, and offsets by frequency, power and temperature.
 *
 * @return 0, or ::RC_IFCalFileMissing. Without a file the search works as before any load: at 10 MHz and
 * without offsets. A file that is damaged, has no record count, or is larger than 64 KiB changes nothing.
 */
VEXO_API int32_t MEAS_LoadFile_CorrectData(DeviceObject** slot);

#endif
