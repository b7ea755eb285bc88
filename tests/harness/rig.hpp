#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/cal_files.hpp"
#include "simulator/instrument.hpp"
#include "simulator/protocol.hpp"
#include "simulator/tcp/front.hpp"
#include "simulator/usb/front.hpp"
#include "tests/harness/models.hpp"
#include "vexo/device.h"

namespace vexo::test {

enum class Link { kUsb, kEthernet };

struct RigOptions {
    std::uint32_t mcu_version = sim::Identity{}.mcu_version;
    std::uint32_t fpga_version = sim::Identity{}.fpga_version;
    sim::HardwareOptions hardware = {};
    // Generic files serve a whole model, so a test that asks for them needs a model that no other uses.
    sim::CalFileOptions cal_files = {};
    std::uint32_t connect_timeout_ms = 20'000;  // shorten it before stalling an Ethernet reply
    sim::TcpOptions tcp = {};
    sim::UsbOptions usb = {};
};

// A simulated instrument at the end of a link, with calibration files of its own where the library looks.
// In the end it closes the device, removes the files and fails the test if the protocol was broken.
class Rig {
public:
    explicit Rig(Link link, std::uint16_t model = kDefaultModel, const RigOptions& options = {});
    ~Rig();

    // Both return what the library returned.
    std::int32_t Open();
    std::int32_t Close();

    DeviceObject** Handle() { return &handle_; }
    const BootInfo& Boot() const { return boot_; }
    sim::Instrument& Instrument() { return instrument_; }
    sim::Journal& Log() { return instrument_.Log(); }
    sim::FaultPlan& Faults() { return instrument_.Faults(); }

    // From now on this is all that is on the connector.
    void PlayTone(double frequency_hz, double level_dbm);

    // What Open passes to the library.
    const DeviceOpenParams& Params() const { return params_; }
    std::uint32_t Index() const { return usb_ ? usb_->Index() : 0; }

    // `kind` is "rfacal", "txlcal" and so on. The rig removes such a file whoever wrote it.
    std::filesystem::path CalFile(std::string_view kind) const;
    void WriteCalFile(std::string_view kind, std::string_view text) const;

    // For good. May be called from any thread.
    void Unplug();

private:
    void RemoveCalFiles() const;

    const sim::CalFileOptions naming_;
    sim::Instrument instrument_;
    std::optional<sim::TcpFront> tcp_;
    std::optional<sim::UsbFront> usb_;
    DeviceOpenParams params_{};
    DeviceObject* handle_ = nullptr;
    BootInfo boot_{};
};

// A rig whose device is open, with an empty log. Throws if the device does not open.
class OpenRig : public Rig {
public:
    explicit OpenRig(Link link, std::uint16_t model = kDefaultModel, const RigOptions& options = {});

    // Reads the calibration files again.
    void Reopen();
};

// A device on the virtual bus, which has no instrument behind it. Throws if it does not open.
class VirtualDevice {
public:
    VirtualDevice();
    VirtualDevice(const VirtualDevice&) = delete;
    VirtualDevice& operator=(const VirtualDevice&) = delete;
    ~VirtualDevice();

    DeviceObject** Handle() { return &handle_; }

private:
    DeviceObject* handle_ = nullptr;
};

// Both links, or Ethernet alone where there is no simulated USB.
std::vector<Link> AvailableLinks();
std::vector<Link> UsbIfAvailable();
std::string LinkName(const testing::TestParamInfo<Link>& info);

// For a suite whose tests make their own rigs, on GetParam().
using LinkTest = testing::TestWithParam<Link>;

// For a suite whose tests begin with an open device of the default model, and an empty log.
class OpenDeviceTest : public LinkTest {
protected:
    OpenRig rig_{GetParam()};
};

}  // namespace vexo::test

// Runs a suite of either kind once for each link:
//   using SweepTest = OpenDeviceTest;
//   TEST_P(SweepTest, FindsATone) { ... rig_.Handle() ... }
//   VEXO_TEST_ON_BOTH_LINKS(SweepTest);
#define VEXO_TEST_ON_BOTH_LINKS(Suite)                                                   \
    INSTANTIATE_TEST_SUITE_P(, Suite, testing::ValuesIn(::vexo::test::AvailableLinks()), \
                             ::vexo::test::LinkName)

#define VEXO_TEST_ON_USB(Suite)                                                          \
    GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Suite);                                \
    INSTANTIATE_TEST_SUITE_P(, Suite, testing::ValuesIn(::vexo::test::UsbIfAvailable()), \
                             ::vexo::test::LinkName)
