#pragma once

#include <gmock/gmock.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "simulator/protocol.hpp"
#include "tests/harness/rig.hpp"
#include "vexo_api.h"

namespace vexo::test {

inline constexpr std::uint16_t kAnalyserModel = 33;
inline constexpr std::uint16_t kTransceiverModel = 56;
inline constexpr std::uint16_t kWidebandModel = 80;

// A rig whose device is open, with an empty log.
class OpenRig : public Rig {
public:
    OpenRig(Link link, std::uint16_t model) : Rig(link, model) { Reopen(); }

    // Reads the calibration files again.
    void Reopen() {
        if (*Handle() != nullptr) Close();
        if (Open() != RC_Ok) throw std::runtime_error("the device does not open");
        Log().Clear();
    }

    // Configures an IQ stream, from the defaults as `edit` leaves them.
    void StartReceiver(void (*edit)(IQS_Profile&)) {
        IQS_Profile profile;
        IQS_StreamInfo info;
        IQS_ProfileDeInit(Handle(), &profile);
        edit(profile);
        ASSERT_EQ(IQS_Configuration(Handle(), &profile, &profile, &info), RC_Ok);
    }

    // The log without the time-outs, which only Ethernet carries.
    std::vector<std::string> Told() {
        std::vector<std::string> lines = Log().Summary();
        std::erase_if(lines, [](const std::string& line) { return line.starts_with("tx timeout"); });
        return lines;
    }

    std::vector<sim::Bytes> SampleTransfers() {
        std::vector<sim::Bytes> transfers;
        for (const sim::Transfer& transfer : Log().Transfers()) {
            if (transfer.kind == sim::Transfer::Kind::kBulkOut) transfers.push_back(transfer.data);
        }
        return transfers;
    }
};

// Writes fields one behind the other from an offset on, as an expected record is spelled out.
void PutAll(sim::Bytes& record, std::size_t offset, auto... fields) {
    ((sim::Put(record, offset, fields), offset += sizeof fields), ...);
}

}  // namespace vexo::test
