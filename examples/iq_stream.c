/*
 * Streams IQ samples from an instrument on the network, down-converts one channel, and prints its power.
 *
 *     iq_stream ADDRESS PORT [FREQUENCY]
 */
#define _POSIX_C_SOURCE 200809L

#include <arpa/inet.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <vexo_api.h>

/* The channel's decimation comes on top of the 8 that StartStream requests, so together they ask
   for a reduction by 256. */
enum { kBlocks = 32, kChannelDecimation = 32 };

/* Tuning beside the channel keeps it clear of whatever the receiver leaks at its own centre. */
static const double kTuningOffset = 2e6;

/* Only RC_Ok counts as success. The result is a truth value, so steps can be chained with && and
   stop at the first failure. */
static int Succeeded(const char* step, int32_t status) {
    if (status != RC_Ok) fprintf(stderr, "%s failed with %d\n", step, status);
    return status == RC_Ok;
}

/* Passes one profile as both request and result. The bus is triggered only if the configuration
   succeeded; otherwise the configuration's own status is returned. */
static int32_t StartStream(DeviceObject** device, double center, IQS_StreamInfo* info) {
    IQS_Profile profile;
    IQS_ProfileDeInit(device, &profile);
    profile.CenterFreq = center;
    profile.Decimation = 8;
    profile.TriggerMode = TriggerMode_Continuous;
    const int32_t status = IQS_Configuration(device, &profile, &profile, info);
    return status == RC_Ok ? IQS_BusTriggerStart(device) : status;
}

static double MeanPowerDbm(const IQStream* block) {
    const float* values = block->IQSampleData;
    const uint32_t samples = block->StreamInfo.SamplesPerPacket;
    double sum = 0;
    for (uint32_t i = 0; i < 2 * samples; ++i) sum += (double)values[i] * values[i];
    return 10 * log10(20 * sum / samples * block->SampleScale * block->SampleScale);
}

static int MeasureChannel(DeviceObject** device, DspState** dsp, double frequency) {
    IQS_StreamInfo info;
    /* For a channel at 1 GHz the receiver is tuned to 1.002 GHz, and the down-converter below gets
       the same 2 MHz offset. The two must change together. */
    if (!Succeeded("Starting the stream", StartStream(device, frequency + kTuningOffset, &info))) return 0;

    /* The rate and packet size come from `info`, so the stream has to be configured before the
       down-converter. */
    DSP_DDC_Config config = {kTuningOffset, info.SampleRate, kChannelDecimation, info.SamplesPerPacket};
    if (!Succeeded("Setting up the down-converter", DSP_DDC_Configuration(dsp, &config, &config))) return 0;

    IQStream block = {0};
    IQStream channel = {0};
    for (int i = 0; i < kBlocks; ++i) {
        if (!Succeeded("Reading", IQS_GetIQStream_PM1(device, &block))) return 0;
        if (!Succeeded("Down-converting", DSP_DDC_Execute(dsp, &block, &channel))) return 0;
    }
    /* Only what the last round left in `channel` is measured; the earlier blocks just pass through
       the down-converter. */
    printf("%.3f MHz: %.1f dBm in %.1f kHz\n", frequency / 1e6, MeanPowerDbm(&channel),
           channel.StreamInfo.Bandwidth / 1e3);
    return Succeeded("Stopping the stream", IQS_BusTriggerStop(device));
}

int main(int argc, char** argv) {
    DeviceOpenParams params = {.BusKind = BusKind_Ethernet};
    if (argc < 3 || inet_pton(AF_INET, argv[1], params.Address) != 1) {
        fprintf(stderr, "usage: %s ADDRESS PORT [FREQUENCY]\n", argv[0]);
        return EXIT_FAILURE;
    }
    params.Port = (uint16_t)strtoul(argv[2], NULL, 10);
    const double frequency = argc > 3 ? strtod(argv[3], NULL) : 1e9;

    DeviceObject* device = NULL;
    DspState* dsp = NULL;
    BootInfo boot;
    /* The && chain skips whatever follows a failure, but both closing calls below still run, so
       either may get a pointer that is still NULL. */
    const int measured = Succeeded("Opening the instrument", Device_Open(&device, 0, &params, &boot)) &&
                         Succeeded("Opening the signal processing", DSP_Open(&dsp)) &&
                         MeasureChannel(&device, &dsp, frequency);
    DSP_Close(&dsp);
    Device_Close(&device);
    return measured ? EXIT_SUCCESS : EXIT_FAILURE;
}
