/*
 * Puts a simulated instrument behind a USB or TCP front, writes calibration files for it and
 * drives the library's Device_Open and Device_Close against it. The Rig constructor prepares the
 * link and the parameters but opens nothing; Open uses what it stored, and OpenRig opens at once.
 * The destructor undoes this in order and then turns the violations left in the log into test
 * failures.
 */
#include "tests/harness/rig.hpp"

#include <arpa/inet.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

#include "simulator/files.hpp"
#include "simulator/usb/preload.hpp"

namespace vexo::test {
namespace {

// Files are named after the UID, so no two instruments alive on this machine may share one.
sim::Identity NewIdentity(std::uint16_t model, const RigOptions& options) {
    // The mark takes the top 16 bits, the process id starts at bit 16 and the counter fills the
    // low 16. The third rig of process 0x1234 gets 0xC0DE000012340002. The counter is atomic, so
    // rigs made on several threads still differ, until it wraps after 65536.
    constexpr std::uint64_t kMark = 0xC0DEULL << 48;
    static std::atomic<std::uint16_t> made = 0;
    return {.uid = kMark | static_cast<std::uint64_t>(getpid()) << 16 | made++,
            .model = model,
            .mcu_version = options.mcu_version,
            .fpga_version = options.fpga_version};
}

void RequireOpened(std::int32_t status) {
    if (status != RC_Ok) throw std::runtime_error("Device_Open returned " + std::to_string(status));
}

DeviceOpenParams EthernetParams(std::uint16_t port, const RigOptions& options) {
    DeviceOpenParams params{.BusKind = BusKind_Ethernet,
                            .IPv6 = options.tcp.ipv6,
                            .Port = port,
                            .ConnectTimeout = options.connect_timeout_ms};
    // The address family has to agree with the IPv6 flag above, since inet_pton writes 4 bytes for
    // one and 16 for the other.
    inet_pton(options.tcp.ipv6 ? AF_INET6 : AF_INET, options.tcp.ipv6 ? "::1" : "127.0.0.1", params.Address);
    return params;
}

}  // namespace

Rig::Rig(Link link, std::uint16_t model, const RigOptions& options)
    : naming_(options.cal_files), instrument_(NewIdentity(model, options), options.hardware) {
    RemoveCalFiles();  // of a process with our id that crashed
    sim::WriteCalFiles(instrument_.Response(), VEXO_CAL_FOLDER, naming_);

    if (link == Link::kUsb) {
        usb_.emplace(instrument_, options.usb);
        params_.BusKind = BusKind_USB;
    } else {
        // The front has to exist first, because its port goes into the parameters.
        params_ = EthernetParams(tcp_.emplace(instrument_, options.tcp).Port(), options);
    }
}

Rig::~Rig() {
    // A fault still planned could otherwise strike while the device closes.
    Faults().Clear();
    if (handle_ != nullptr) Close();
    // The fronts outlive the close, which may still need the link.
    tcp_.reset();
    usb_.reset();
    RemoveCalFiles();
    for (const std::string& violation : Log().TakeViolations()) {
        ADD_FAILURE() << "the instrument refused " << violation;
    }
}

std::int32_t Rig::Open() {
    if (handle_ != nullptr) throw std::logic_error("the rig's device is already open");
    return Device_Open(&handle_, Index(), &params_, &boot_);
}

std::int32_t Rig::Close() {
    const std::int32_t status = Device_Close(&handle_);
    // Cleared whatever the status was, so that the destructor does not close a second time and
    // Open is allowed again.
    handle_ = nullptr;
    return status;
}

void Rig::PlayTone(double frequency_hz, double level_dbm) {
    instrument_.SetScene({.tones = {{frequency_hz, level_dbm}}});
}

std::filesystem::path Rig::CalFile(std::string_view kind) const {
    return std::filesystem::path(VEXO_CAL_FOLDER) / sim::CalFileName(instrument_.Id(), kind, naming_);
}

void Rig::WriteCalFile(std::string_view kind, std::string_view text) const {
    sim::WriteFile(CalFile(kind), text);
}

void Rig::RemoveCalFiles() const {
    for (const char* kind : {"rfacal", "ifacal", "iqcal", "txlcal", "vck", "vcr", "correct"}) {
        std::error_code ignored;
        // The overload with an error code does not throw, which matters because the destructor
        // comes through here.
        std::filesystem::remove(CalFile(kind), ignored);
    }
}

void Rig::Unplug() {
    if (usb_) usb_->Unplug();
    if (tcp_) tcp_->Unplug();
}

OpenRig::OpenRig(Link link, std::uint16_t model, const RigOptions& options) : Rig(link, model, options) {
    // If this throws, the Rig base is already complete, so its destructor still removes the files.
    Reopen();
}

void OpenRig::Reopen() {
    if (*Handle() != nullptr) Close();
    RequireOpened(Open());
    // Drops what opening the device logged, so that a test finds its own traffic alone.
    Log().Clear();
}

VirtualDevice::VirtualDevice() {
    const DeviceOpenParams params{.BusKind = BusKind_Virtual};
    BootInfo boot;
    RequireOpened(Device_Open(&handle_, 0, &params, &boot));
}

VirtualDevice::~VirtualDevice() {
    Device_Close(&handle_);
}

std::vector<Link> UsbIfAvailable() {
    // An empty list gives a suite no tests, which VEXO_TEST_ON_USB explicitly permits.
    return sim::UsbAvailable() ? std::vector{Link::kUsb} : std::vector<Link>{};
}

std::vector<Link> AvailableLinks() {
    std::vector<Link> links = UsbIfAvailable();
    links.push_back(Link::kEthernet);
    return links;
}

std::string LinkName(const testing::TestParamInfo<Link>& info) {
    return info.param == Link::kUsb ? "Usb" : "Ethernet";
}

}  // namespace vexo::test
