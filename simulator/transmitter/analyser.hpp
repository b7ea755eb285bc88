#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "simulator/bytes.hpp"
#include "simulator/packet.hpp"
#include "simulator/transmitter/response.hpp"

namespace vexo::sim {

// The network analyser. Channel 1 sees the source, and channel 2 what is connected, through the error terms.
// It takes no lock, and must outlive the sweeps that it starts.
class Analyser {
public:
    void Connect(const DeviceUnderTest& device) { connected_ = device; }

    // Plays the operator: each of these is connected just before one of the coming sweeps starts.
    void ConnectInTurn(std::deque<DeviceUnderTest> devices) { waiting_ = std::move(devices); }

    // The same terms at every frequency from the next start on, in place of the hardware's own; none restores
    // those.
    void ReplaceErrors(std::optional<ErrorTerms> terms) { replaced_errors_ = terms; }

    void Configure(ByteView record);

    // The source is made of the samples that come between the configuration and the start.
    void TakeSamples(ByteView samples);

    // Sweeps without end. Throws `Violation` without a configuration or a source.
    std::unique_ptr<PacketSource> Start(ByteView record, std::int16_t temperature);

private:
    Bytes record_;
    double source_amplitude_ = 0;
    DeviceUnderTest connected_;
    std::deque<DeviceUnderTest> waiting_;
    std::optional<ErrorTerms> replaced_errors_;
};

}  // namespace vexo::sim
