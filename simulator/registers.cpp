/*
 * Answers a register query: the number chooses what is laid out in a zeroed reply of fixed size,
 * and the count of words must be the one that goes with that register.
 */
#include "simulator/registers.hpp"

#include <algorithm>

#include "simulator/protocol.hpp"
#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

constexpr std::uint8_t kDeviceStateWords = 32;
constexpr std::uint8_t kDeviceStateWordsForGnss = 33;

void PutStatus(Bytes& reply, const RegisterFile& file) {
    Put<std::uint16_t>(reply, 0, file.ready ? 1 : 0);
    Put(reply, 2, file.state.temperature);
    Put(reply, 4, file.state.status);
}

void PutDeviceInfo(Bytes& reply, const Identity& identity) {
    Put(reply, 0, identity.uid);
    Put(reply, 8, identity.model);
    Put(reply, 10, identity.hardware_version);
    Put(reply, 12, identity.mcu_version);
    Put(reply, 16, identity.fpga_version);
}

// Fields are packed without alignment: the time starts at byte 6 and the latitude at 14. Bytes
// that no `Put` reaches stay zero.
void PutDeviceState(Bytes& reply, const StateWords& state, const Gnss& gnss) {
    Put(reply, 0, state.temperature);
    Put(reply, 2, state.status);
    Put(reply, 4, state.over_range);
    Put(reply, 6, gnss.time);
    Put(reply, 14, gnss.latitude);
    Put(reply, 18, gnss.longitude);
    Put(reply, 22, state.gain_code);
    Put(reply, 24, state.frequency_hz);
    Put(reply, 32, state.band_and_path);
    Put(reply, 40, state.clock_term1);
    Put(reply, 46, state.clock_term2);
    Put(reply, 48, gnss.flags);
    Put(reply, 50, gnss.altitude);
}

}  // namespace

Bytes ReadRegister(const RegisterFile& file, std::uint8_t number, std::uint8_t count) {
    Bytes reply(kRegisterReplyBytes);
    // Holds for the registers below that set no count of their own, the UID extension and the two
    // dates.
    std::uint8_t words = 2;
    switch (number) {
        case kStatusRegister:
            words = 1;
            PutStatus(reply, file);
            break;
        case kDeviceInfoRegister:
            words = 12;
            PutDeviceInfo(reply, file.identity);
            break;
        case kDeviceStateRegister:
            // Both lengths give the same contents. Any count but 33 is replaced by 32, so a 20
            // fails the check below.
            words = count == kDeviceStateWordsForGnss ? count : kDeviceStateWords;
            PutDeviceState(reply, file.state, file.gnss);
            break;
        case kUidExtensionRegister: Put(reply, 0, file.identity.uid_extension); break;
        case kSatelliteDateARegister: std::ranges::copy(file.gnss.date_a, reply.begin()); break;
        case kSatelliteDateBRegister: std::ranges::copy(file.gnss.date_b, reply.begin()); break;
        case kDownloadAddressRegister:
            words = 100;
            Put(reply, 16, file.download_word);
            break;
        default: throw Violation("there is no such register");
    }
    // One check after the switch serves every register; an unknown number has already thrown.
    Require(count == words, "the count of words is not the register's");
    return reply;
}

}  // namespace vexo::sim
