#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "simulator/bytes.hpp"
#include "simulator/identity.hpp"

namespace vexo::sim {

inline constexpr std::size_t kHeaderBytes = 56;
inline constexpr std::size_t kTrailerBytes = 512;
inline constexpr std::uint32_t kHeaderSync = 0xEB90EB90;
inline constexpr std::uint32_t kTrailerSync = 0x81378137;
inline constexpr std::uint16_t kHealthyStatus = 0x010F;

// What the satellite receiver reports, in every packet and through the registers.
struct Gnss {
    std::uint64_t time = 0;  // DDMMYY in the high half, HHMMSS in the low
    std::uint32_t latitude = 0;
    std::uint32_t longitude = 0;
    std::uint16_t altitude = 0;
    std::uint16_t flags = 0;
    std::array<std::uint8_t, 4> date_a{};
    std::array<std::uint8_t, 4> date_b{};
};

// The receiver's state when a packet was taken.
struct StateWords {
    std::int16_t temperature = 0;  // 0.01 °C
    std::uint16_t status = kHealthyStatus;
    std::uint16_t over_range = 0;
    std::uint16_t gain_code = 0;
    std::uint64_t frequency_hz = 0;
    std::uint32_t band_and_path = 0;
    std::uint16_t run_mark = 0;     // 1 where a divided sweep of raw samples starts its sub-bands afresh
    std::uint32_t clock_term1 = 0;  // the sample counter runs at term 1 × term 2 / 2 Hz
    std::uint16_t clock_term2 = 0;
};

enum class PacketType : std::uint8_t {
    kSpectrum = 0,
    kSweepSamples = 1,
    kIq = 2,
    kDetector = 3,
    kRealTime = 4,
    kRealTimeAlternative = 5,
};

struct Event {
    std::uint32_t value = 0;  // as it goes on the wire: offset by 14, with the flag in bit 31
    std::uint64_t time = 0;
};

struct EventList {
    std::uint64_t time_stamp = 0;
    std::vector<Event> events;  // all are counted, the first 25 are sent
};

struct Packet {
    PacketType type = PacketType::kSpectrum;
    Bytes payload;
    std::size_t padded_bytes = 0;  // a shorter packet is padded to this, between payload and trailer
    StateWords state;
    std::uint64_t sample_counter = 0;
    EventList event_list;
    std::array<std::uint8_t, kTrailerBytes> trailer{};  // the encoder adds the common fields

    // Sets a field of the packet's own type, by its offset in the trailer (0x38 to 0xAF).
    template <Scalar T>
    void SetField(std::size_t trailer_offset, T value) {
        Put(trailer, trailer_offset, value);
    }
};

Bytes EncodePacket(const Packet& packet, const Identity& identity, const Gnss& gnss);

// A running acquisition. It lives from the receiver's start to its stop, and is only ever called with the
// instrument's lock held, so it must not wait.
class PacketSource {
public:
    virtual ~PacketSource() = default;

    // Nothing while it waits for a trigger. It is asked again a moment later.
    virtual std::optional<Packet> Next() = 0;

    // What the registers show before the first packet, where the start alone sets the receiver's gain.
    virtual std::optional<StateWords> StateAtStart() const { return std::nullopt; }

    virtual void StartBusTrigger() {}
    virtual void StopBusTrigger() {}
    virtual void ArmMask(bool /*armed*/) {}
    virtual void SyncTimer() {}
    virtual void RunWithOtherDevices() {}
};

}  // namespace vexo::sim
