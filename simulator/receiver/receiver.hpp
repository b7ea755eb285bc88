#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "simulator/bytes.hpp"
#include "simulator/packet.hpp"
#include "simulator/receiver/front_end.hpp"
#include "simulator/receiver/hardware.hpp"
#include "simulator/receiver/scene.hpp"
#include "simulator/violation.hpp"

namespace vexo::sim {

// The measuring half of the instrument. It knows the scene, its own hardware and what came over the wire.
// It takes no lock, and must outlive the sources that it starts.
class Receiver {
public:
    explicit Receiver(const Identity& identity, const HardwareOptions& options = {})
        : state_{.hardware = Hardware(identity, options)} {}
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    const Hardware& Response() const { return state_.hardware; }
    std::int16_t Temperature() const { return state_.temperature; }

    void SetScene(Scene scene) { state_.scene = std::move(scene); }
    void SetTemperature(std::int16_t hundredths) { state_.temperature = hundredths; }

    // A whole table, by its instruction code. False when it is none of the receiver's, or has the wrong size.
    bool LoadTable(std::uint8_t code, ByteView table) { return state_.tables.Load(code, table); }

    // What a power cycle or a reset loses. No source may be running.
    void ForgetStrategies() { state_.tables.ForgetStrategies(); }

    // Throws `Violation` for a record that makes no sense or lacks its tables.
    std::unique_ptr<PacketSource> Start(ByteView record);

private:
    ReceiverState state_;
};

}  // namespace vexo::sim
