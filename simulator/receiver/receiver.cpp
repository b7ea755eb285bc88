/*
 * Turns a raw record into a packet source that is ready to run. The fields shared by all kinds are
 * decoded first and joined with the receiver's state in a front end. The acquisition kind then
 * picks out the scans, and the output kind divides the rest into sweeps and streams. The raw bytes
 * travel along, since each starter reads a tail of its own.
 */
#include "simulator/receiver/receiver.hpp"

#include "simulator/receiver/record.hpp"
#include "simulator/receiver/scans.hpp"
#include "simulator/receiver/streams.hpp"
#include "simulator/receiver/sweep.hpp"

namespace vexo::sim {
namespace {

constexpr std::uint8_t kWholeHops = 1;
constexpr std::uint8_t kFixedTuning = 2;
constexpr std::uint8_t kIfScan1 = 3;
constexpr std::uint8_t kIfScan2 = 4;
constexpr std::uint8_t kIfScan3 = 6;
constexpr std::uint8_t kRfScan = 7;
constexpr std::uint8_t kDividedHops = 8;
constexpr std::uint8_t kIqScan = 9;

std::unique_ptr<PacketSource> StartSweep(const FrontEnd& front_end, ByteView bytes) {
    const Record& record = front_end.Config();
    const SweepSettings sweep = DecodeSweepSettings(bytes);
    // Divider 0 goes with kind 1, dividers 1 and 2 with kind 8; a divider of 2 under kind 1 is
    // refused.
    Require(record.acquisition_kind == (sweep.divider == 0 ? kWholeHops : kDividedHops),
            "the acquisition kind does not suit the sweep");
    return record.output == OutputKind::kSpectrum ? StartSpectrumSweep(front_end, sweep)
                                                  : StartSampleSweep(front_end, sweep);
}

}  // namespace

std::unique_ptr<PacketSource> Receiver::Start(ByteView record) {
    const FrontEnd front_end(state_, DecodeRecord(record));
    switch (front_end.Config().acquisition_kind) {
        case kIfScan1:
        case kIfScan2:
        case kIfScan3: return StartIfScan(front_end, record);
        case kRfScan: return StartRfScan(front_end, record);
        case kIqScan: return StartIqScan(front_end, record);
        default: break;
    }

    const OutputKind output = front_end.Config().output;
    // Relies on the order of the enum: the two sweep outputs come before the stream outputs.
    if (output <= OutputKind::kSweepSamples) return StartSweep(front_end, record);

    Require(front_end.Config().acquisition_kind == kFixedTuning,
            "the acquisition kind does not suit a stream");
    if (output == OutputKind::kIq) return StartIqStream(front_end, record);
    if (output == OutputKind::kDetector) return StartPowerDetector(front_end, record);
    return StartRealTimeSpectrum(front_end, record);
}

}  // namespace vexo::sim
