// A host's side of each streaming mode, through the exports alone.
#pragma once

#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "tests/harness/rig.hpp"
#include "vexo_api.h"

namespace vexo::test {

// The default model samples at 100 MS/s, so its trigger clock ticks every 10 ns.
inline constexpr double kTickS = 1e-8;

// Each mode starts from its defaults, running free. Its arrays have exactly the sizes that it was told.
template <typename Profile, typename Info, auto kDeInit, auto kConfiguration>
struct Mode {
    explicit Mode(Rig& rig) : device(rig.Handle()) {
        EXPECT_EQ(kDeInit(device, &profile), RC_Ok);
        profile.TriggerSource = TriggerSource_FreeRun;
    }

    std::int32_t Configure() { return kConfiguration(device, &profile, &applied, &info); }

    DeviceObject** device;
    Profile profile{};
    Profile applied{};
    Info info{};
    TriggerInfo trigger{};
    MeasAuxInfo aux{};
};

struct Iqs : Mode<IQS_Profile, IQS_StreamInfo, ::IQS_ProfileDeInit, ::IQS_Configuration> {
    using Mode::Mode;

    std::int32_t Read() { return ::IQS_GetIQStream(device, &samples, &scale, &trigger, &aux); }
    std::uint64_t Packets() const { return info.PacketCount; }

    void* samples = nullptr;
    float scale = 0;
};

struct Det : Mode<DET_Profile, DET_Info, ::DET_ProfileDeInit, ::DET_Configuration> {
    using Mode::Mode;

    std::int32_t Read() {
        points.resize(std::max(1U, info.PointsPerPacket));
        return ::DET_GetPowerStream(device, points.data(), &scale, &trigger, &aux);
    }
    std::uint64_t Packets() const { return info.PacketCount; }

    std::vector<float> points;
    float scale = 0;
};

struct Rta : Mode<RTA_Profile, RTA_FrameInfo, ::RTA_ProfileDeInit, ::RTA_Configuration> {
    explicit Rta(Rig& rig) : Mode(rig) { profile.FrameTime = 200e-6; }

    std::int32_t Read() {
        spectrum.resize(std::max(1U, info.BytesPerPacket));
        bitmap.resize(std::max(1U, info.BitmapLevels * info.PointsPerLine));
        return ::RTA_GetRealTimeSpectrum(device, spectrum.data(), bitmap.data(), &plot, &trigger, &aux);
    }
    std::uint64_t Packets() const { return info.PacketsPerFrame; }

    std::vector<std::uint8_t> spectrum;
    std::vector<std::uint16_t> bitmap;
    RTA_PlotInfo plot{};
};

// For a packet that is due under a short time-out, which a busy machine can miss.
std::int32_t ReadPatiently(auto& mode) {
    constexpr int kTries = 100;
    std::int32_t status = RC_PacketTimeout;
    for (int tried = 0; tried < kTries && status == RC_PacketTimeout; ++tried) status = mode.Read();
    return status;
}

// For tests of one mode that do not depend on the link.
template <typename M>
class ModeTest : public testing::Test {
protected:
    OpenRig rig_{Link::kEthernet};
    M mode_{rig_};
};

// Runs `check` for each mode on a device of its own, on this link.
template <typename Check>
void ForEachMode(Link link, Check check, std::uint16_t model = kDefaultModel) {
    const auto run = [&]<typename M>(const char* name) {
        SCOPED_TRACE(name);
        OpenRig rig(link, model);
        M mode(rig);
        check(rig, mode);
    };
    run.template operator()<Iqs>("IQ stream");
    run.template operator()<Det>("power detector");
    run.template operator()<Rta>("real-time spectrum");
}

}  // namespace vexo::test
