/*
 * Sweeps from 100 MHz to 3 GHz, draws the trace and prints its peak.
 *
 *     sweep INDEX           the USB instrument with that index, counting from 0
 *     sweep ADDRESS PORT    an instrument on the network
 */
#include <arpa/inet.h>
#include <stdio.h>
#include <stdlib.h>
#include <vexo_api.h>

/* Rows run from -10 down to -100 dBm in steps of 5, both ends included, which makes 19. */
enum { kColumns = 72, kTopDbm = -10, kBottomDbm = -100, kRowDb = 5 };

static int Succeeded(const char* step, int32_t status) {
    if (status != RC_Ok) fprintf(stderr, "%s failed with %d\n", step, status);
    return status == RC_Ok;
}

/* Both forms end in a number, the USB index or the port, so the last argument is parsed before the
   forms part. Returns 0 for anything that does not fit the usage. */
static int ParseLink(int argc, char** argv, uint32_t* index, DeviceOpenParams* link) {
    if (argc != 2 && argc != 3) return 0;
    char* end;
    const unsigned long number = strtoul(argv[argc - 1], &end, 10);
    /* Refuses an argument without digits, one with trailing characters such as "12x", and numbers
       beyond 65535, the largest port. */
    if (end == argv[argc - 1] || *end != '\0' || number > UINT16_MAX) return 0;
    if (argc == 2) {
        link->BusKind = BusKind_USB;
        *index = (uint32_t)number;
        return 1;
    }
    link->BusKind = BusKind_Ethernet;
    link->Port = (uint16_t)number;
    /* IPv6 is tried first, and its outcome doubles as the flag; an address that fails there is
       tried as IPv4. */
    link->IPv6 = inet_pton(AF_INET6, argv[1], link->Address) == 1;
    return link->IPv6 || inet_pton(AF_INET, argv[1], link->Address) == 1;
}

/* Each column shows the highest of its points. */
static void Draw(const double* frequencies, const float* levels, size_t points) {
    for (int row_dbm = kTopDbm; row_dbm >= kBottomDbm; row_dbm -= kRowDb) {
        char row[kColumns];
        for (size_t column = 0; column < kColumns; ++column) row[column] = ' ';
        /* Ends up one past the last marked column, so the row prints without trailing blanks. This
           relies on the points being visited in ascending order. */
        int length = 0;
        for (size_t point = 0; point < points; ++point) {
            /* A row takes levels from half a step below it: the -50 row marks everything from
               -52.5 dBm up. Stronger points thus fill all rows beneath them, and the highest point
               of a column sets its height. */
            if (levels[point] < row_dbm - kRowDb / 2.0) continue;
            /* Of 200 points, point 100 falls in column 100 x 72 / 200 = 36, so the length becomes
               37. */
            length = (int)(point * kColumns / points) + 1;
            row[length - 1] = '#';
        }
        printf("%4d |%.*s\n", row_dbm, length, row);
    }
    /* The width of 61 ends this line flush with the plot when the first frequency has three
       digits: 6 + 7 + 61 + 4 = 78 characters, as in a full row. */
    printf(" dBm  %.0f MHz%*.0f MHz\n", frequencies[0] / 1e6, kColumns - 11, frequencies[points - 1] / 1e6);
}

static int SweepAndShow(DeviceObject** device) {
    SWP_Profile profile;
    SWP_TraceInfo info = {0};
    SWP_ProfileDeInit(device, &profile);
    profile.StartFreq = 100e6;
    profile.StopFreq = 3e9;
    profile.SpanTrim = 1;
    profile.Window = WindowType_FlatTop; /* true levels between bins */
    profile.IndexReport = 1;             /* true frequencies between points */
    if (!Succeeded("Configuring", SWP_Configuration(device, &profile, &profile, &info))) return 0;

    /* TotalPoints is known only once the configuration has filled `info`. */
    double* frequencies = malloc(info.TotalPoints * sizeof *frequencies);
    float* levels = malloc(info.TotalPoints * sizeof *levels);
    MeasAuxInfo aux;
    const int swept = Succeeded("Sweeping", SWP_GetFullSweep(device, frequencies, levels, &aux));
    if (swept) {
        Draw(frequencies, levels, info.TotalPoints);
        printf("\n%u points at an RBW of %.0f kHz. Peak: %.1f dBm at %.1f MHz\n", info.TotalPoints,
               profile.RBW / 1e3, aux.PeakLevel, frequencies[aux.PeakIndex] / 1e6);
    }
    /* Reached after a failed sweep too, which is why that failure does not return early. */
    free(frequencies);
    free(levels);
    return swept;
}

int main(int argc, char** argv) {
    uint32_t index = 0;
    DeviceOpenParams link = {0};
    if (!ParseLink(argc, argv, &index, &link)) {
        fprintf(stderr, "usage: sweep USB_INDEX\n       sweep ADDRESS PORT\n");
        return EXIT_FAILURE;
    }

    DeviceObject* device = NULL;
    BootInfo boot;
    const int32_t opened = Device_Open(&device, index, &link, &boot);
    /* A sweep needs no IQ calibration. */
    if (opened != RC_IQCalFileMissing && !Succeeded("Opening", opened)) return EXIT_FAILURE;
    const int swept = SweepAndShow(&device);
    Device_Close(&device);
    return swept ? EXIT_SUCCESS : EXIT_FAILURE;
}
