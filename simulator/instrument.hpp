#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "simulator/bytes.hpp"
#include "simulator/faults.hpp"
#include "simulator/firmware/loaders.hpp"
#include "simulator/journal.hpp"
#include "simulator/packet.hpp"
#include "simulator/receiver/receiver.hpp"
#include "simulator/transmitter/analyser.hpp"
#include "simulator/transmitter/transmitter.hpp"

namespace vexo::sim {

inline constexpr std::uint8_t kBusSpeed = 3;
inline constexpr std::uint32_t kBusVersion = 0x00010207;

// What the host has set. The antenna and the oscillator show in the GNSS flags.
struct Settings {
    bool powered = false;
    bool receiving = false;
    std::uint32_t transfer_size_kb = 0;
    std::uint32_t rx_timeout_ms = 2000;  // Ethernet only: on USB the host keeps the time
    std::uint16_t fan = 0;
    std::uint16_t iq_check_mode = 0;
};

// A packet on its way out, and what is to befall it.
struct OutgoingPacket {
    Bytes bytes;
    PacketFault fault;
};

// The core of the simulated instrument, behind either front. It knows only what came over the wire, and it
// refuses what comes out of order. Safe to use from any thread.
class Instrument {
public:
    using SourceFactory = std::function<std::unique_ptr<PacketSource>(ByteView record)>;

    explicit Instrument(const Identity& identity, const HardwareOptions& hardware = {});

    // For tests.

    const Identity& Id() const { return identity_; }
    const Hardware& Response() const { return receiver_.Response(); }  // it never changes
    Journal& Log() { return journal_; }
    FaultPlan& Faults() { return faults_; }
    Settings CurrentSettings() const;
    void SetScene(const Scene& scene);
    void SetTemperature(std::int16_t hundredths);
    void SetGnss(const Gnss& gnss);

    // Reaches the parts that take new firmware, between two transfers.
    template <typename Action>
    auto WithLoaders(Action action) {
        const std::lock_guard lock(mutex_);
        return action(loaders_);
    }

    // The transmitter as it stands.
    Transmitter InspectTransmitter() const;
    // What is at the network analyser's ports: from now on, or one device for each of the coming sweeps.
    void Connect(const DeviceUnderTest& device);
    void ConnectInTurn(std::deque<DeviceUnderTest> devices);
    // An analyser with other errors than its own, from the next start on.
    void ReplaceAnalyserErrors(std::optional<ErrorTerms> terms);

    // From the next start on, packets come from here instead of the receiver.
    void ReplaceSource(SourceFactory factory);

    // On USB a packet is made when it is read, but on Ethernet a few are made ahead, from the first read
    // after a configuration on. So a change lands on a known packet if it is planned before that read
    // (BeforePacket, FaultPlan), or made while the instrument waits at the limit set here: it makes
    // `count` more packets and then none until this is called again. kAlways lifts the limit.
    void AllowPackets(std::size_t count);
    // 0 is the next packet.
    void BeforePacket(std::size_t number, std::function<void(Receiver&)> change);

    // For the fronts.

    // The answer, which is empty unless something was asked. Nothing if the command is refused.
    std::optional<Bytes> Execute(const Command& command);
    // One frame of the transmitter's level table, which both links carry in the same form.
    bool LoadLevelFrame(ByteView frame);
    // False if the model has no transmitter.
    bool TakeSamples(ByteView samples);
    // Nothing while no packet is due.
    std::optional<OutgoingPacket> NextPacket(std::size_t bytes_per_read);
    // Changes whenever the receiver stops or starts, which ends a stream.
    std::uint64_t RunNumber() const;

private:
    Bytes Obey(const Command& command);
    void ObeyInstruction(const Command& command);
    void ObeySetting(std::uint8_t code, std::uint16_t parameter);
    void ObeyTrigger(std::uint8_t code);
    void ObeyTransmitter(const Command& command);
    void ObeyAnalyser(const Command& command);
    void LoadTable(std::uint8_t code, ByteView table);
    Bytes Query(std::uint8_t number, std::uint8_t count) const;

    void SetPower(bool on);
    void SetTransferSize(std::uint32_t kb);
    void StopReceiver();
    void ResetReceiver();
    void ConfigureReceiver(ByteView record);
    void StartReceiver(ByteView record);
    void TakePreparedStart();
    std::optional<Packet> Acquire();
    StateWords AsReported(StateWords state) const;

    const Identity identity_;
    Journal journal_;
    FaultPlan faults_;

    mutable std::mutex mutex_;
    Settings settings_;
    Gnss gnss_;
    StateWords last_state_;

    bool ready_ = false;     // stopped, and not started since
    bool prepared_ = false;  // for a start, since the last configuration
    Bytes record_;           // empty until configured
    Bytes level_table_;      // as far as it has come

    Loaders loaders_;
    Receiver receiver_;
    Transmitter transmitter_;
    Analyser analyser_;
    SourceFactory source_factory_;
    std::unique_ptr<PacketSource> source_;  // while running; it may refer to the receiver or the analyser
    std::uint64_t run_number_ = 0;
    std::size_t packets_made_ = 0;
    std::size_t packets_allowed_ = kAlways;
    std::multimap<std::size_t, std::function<void(Receiver&)>> planned_changes_;
};

}  // namespace vexo::sim
