/* Calibrates the network analyser of the first USB instrument for reflection, then measures a device. */
#include <stdio.h>
#include <stdlib.h>
#include <vexo_api.h>

/* Also the size of the result arrays, so the frequency plan has to yield no more points than this. */
enum { kPoints = 20 };

static int Succeeded(const char* step, int32_t status) {
    if (status != RC_Ok) fprintf(stderr, "%s failed with %d\n", step, status);
    return status == RC_Ok;
}

/* Prompts go to stderr, which keeps redirected results free of them. The loop discards the rest of
   the line and also stops at end of input, where waiting for a newline would never finish. */
static void AskFor(const char* device) {
    fprintf(stderr, "Connect %s, then press Enter.\n", device);
    int key;
    do key = getchar();
    while (key != '\n' && key != EOF);
}

static int Calibrate(DeviceObject** device) {
    static const char* const kNames[] = {"the open", "the short", "the load"};
    /* The enumerator itself indexes kNames, so the names must stay in the order of the
       VNA_Standard values, with the open at 0. */
    for (uint32_t standard = VNA_Standard_Open; standard <= VNA_Standard_Load; ++standard) {
        AskFor(kNames[standard]);
        if (!Succeeded("Calibrating", VNA_Calibration(device, standard))) return 0;
    }
    return 1;
}

static int CalibrateAndMeasure(DeviceObject** device) {
    VNA_Profile profile;
    VNA_Info info;
    VNA_ProfileDeInit(device, &profile);
    profile.MeasurementMode = VNA_MeasurementMode_Reflection;
    /* With start and step both 100 MHz, the stop of 20 x 100 MHz = 2 GHz makes the points 100, 200
       and so on to 2000 MHz, which is kPoints of them. */
    profile.StartFreq = profile.StepFreq = 100e6;
    profile.StopFreq = kPoints * profile.StepFreq;
    profile.IFBandwidth = 184.1e3; /* just under 4096 samples of each point */
    if (!Succeeded("Configuring", VNA_Configuration(device, &profile, &profile, &info))) return 0;
    if (!Calibrate(device)) return 0;

    /* Starting the sweep anew drops the points taken while the cables were changed. */
    AskFor("the device to measure");
    if (!Succeeded("Restarting", VNA_Configuration(device, &profile, &profile, &info))) return 0;
    double frequencies[kPoints], magnitudes[kPoints], phases[kPoints];
    if (!Succeeded("Measuring", VNA_GetFullSweep(device, frequencies, magnitudes, phases))) return 0;

    /* The count is the one reported by the second configuration, which overwrote `info`. */
    for (int32_t point = 0; point < info.Points; ++point) {
        printf("%6.0f MHz %7.2f dB %7.1f deg\n", frequencies[point] / 1e6, magnitudes[point], phases[point]);
    }
    return 1;
}

int main(void) {
    DeviceObject* device = NULL;
    const DeviceOpenParams params = {.BusKind = BusKind_USB};
    BootInfo boot;
    const int32_t status = Device_Open(&device, 0, &params, &boot);
    /* Tests the handle, not the status: if a device was opened in spite of a status other than
       RC_Ok, the program goes on with it. */
    if (device == NULL) {
        fprintf(stderr, "Opening failed with %d\n", status);
        return EXIT_FAILURE;
    }
    const int measured = CalibrateAndMeasure(&device);
    Device_Close(&device);
    return measured ? EXIT_SUCCESS : EXIT_FAILURE;
}
