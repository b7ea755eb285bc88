/*
 * Measures how fast the library reads two kinds of continuous stream, compared with taking the
 * same bytes from a bare socket. Each reader opens a device through its PacketSender, configures
 * it and makes a first read, which gets the packets recorded. ThroughLibrary then goes on reading
 * with the library, while FromBareSocket switches the sender over and calls ReadBare. The two
 * templates work with any reader that has `sender`, `running`, Read and ReadBare.
 */
#include <vector>

#include "bench/packet_sender.hpp"
#include "bench/ratio.hpp"
#include "vexo_api.h"

namespace vexo::bench {
namespace {

// Packets recorded per stream; the sender repeats them for as long as the benchmark runs.
constexpr std::size_t kPackets = 16;

// Each of these starts a continuous stream and reads its first packet.
struct IqReader {
    IqReader() {
        IQS_Profile profile;
        IQS_StreamInfo info;
        IQS_ProfileDeInit(sender.Device(), &profile);
        profile.TriggerSource = TriggerSource_FreeRun;
        profile.TriggerMode = TriggerMode_Continuous;
        // Read is tried only after a successful configuration, and `running` holds the result of
        // both.
        running = IQS_Configuration(sender.Device(), &profile, &profile, &info) == RC_Ok && Read();
    }

    bool Read() { return IQS_GetIQStream_PM1(sender.Device(), &stream) == RC_Ok; }
    void ReadBare() { sender.ReceiveBare(); }

    // Declared first, so the device is open before the constructor's body uses it.
    PacketSender sender{kPackets};
    IQStream stream{};
    bool running = false;
};

struct SpectrumReader {
    SpectrumReader() {
        RTA_Profile profile;
        RTA_ProfileDeInit(sender.Device(), &profile);
        profile.TriggerSource = TriggerSource_FreeRun;
        profile.TriggerMode = TriggerMode_Continuous;
        // Leaves `running` false, which ThroughLibrary reports as an error.
        if (RTA_Configuration(sender.Device(), &profile, &profile, &info) != RC_Ok) return;
        spectrum.resize(info.BytesPerPacket);
        // One counter for each pair of level and point, stored level by level.
        bitmap.resize(info.BitmapLevels * info.PointsPerLine);
        running = Read();
    }

    bool Read() {
        return RTA_GetRealTimeSpectrum(sender.Device(), spectrum.data(), bitmap.data(), &plot, &trigger,
                                       &aux) == RC_Ok;
    }

    // Does by hand the counting that a bitmap needs, so that the baseline covers similar work. A
    // code selects the row and the point the column: with 1,000 points per line, code 3 at point 5
    // raises counter 3,005. Codes must be below info.BitmapLevels. The counters run on from packet
    // to packet, as nothing reads them.
    void ReadBare() {
        const std::uint8_t* code = &sender.ReceiveBare()[sim::kHeaderBytes];
        const std::size_t points = info.PointsPerLine;
        std::uint16_t* const counts = bitmap.data();
        for (std::size_t line = 0; line < info.LinesPerPacket; ++line) {
            for (std::size_t point = 0; point < points; ++point) ++counts[*code++ * points + point];
        }
    }

    PacketSender sender{kPackets};
    RTA_FrameInfo info{};
    std::vector<std::uint8_t> spectrum;
    std::vector<std::uint16_t> bitmap;
    RTA_PlotInfo plot{};
    TriggerInfo trigger{};
    MeasAuxInfo aux{};
    bool running = false;
};

template <typename Reader>
void ThroughLibrary(benchmark::State& state) {
    Reader reader;
    // After a failed read no further one is tried; the remaining iterations pass idly and the
    // error is reported below.
    for ([[maybe_unused]] auto iteration : state) reader.running = reader.running && reader.Read();
    if (!reader.running) state.SkipWithError("the stream does not run");
}

template <typename Reader>
void FromBareSocket(benchmark::State& state) {
    Reader reader;
    // Needs the recording that the reader's constructor made, and throws if there is none.
    reader.sender.SwitchToBareSocket();
    for ([[maybe_unused]] auto iteration : state) reader.ReadBare();
}

// A target of 0.8 allows the library 100 us for a packet that the bare socket delivers in 80 us.
[[maybe_unused]] const bool kAdded =
    AddRatio({"IQS_GetIQStream_PM1, continuous int16", ThroughLibrary<IqReader>, "bare socket",
              FromBareSocket<IqReader>, RateAtLeast(0.8)}) &&
    AddRatio({"RTA_GetRealTimeSpectrum, with bitmap", ThroughLibrary<SpectrumReader>,
              "bare socket and histogram", FromBareSocket<SpectrumReader>, RateAtLeast(0.8)});

}  // namespace
}  // namespace vexo::bench
