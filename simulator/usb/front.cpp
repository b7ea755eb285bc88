#include "simulator/usb/front.hpp"

#include <linux/usb/ch9.h>
#include <sys/prctl.h>
#include <umockdev.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "simulator/files.hpp"
#include "simulator/usb/preload.hpp"
#include "simulator/usb/usbfs.hpp"

namespace vexo::sim {
namespace {

namespace fs = std::filesystem;

// libusb asks without pause for as long as a transfer is pending.
constexpr std::chrono::microseconds kPauseWhenWaiting{100};
// The kernel lets nobody open this for writing, whereas root ignores an ordinary file's mode.
constexpr const char* kForbiddenFile = "/proc/sys/kernel/ostype";

// A port keeps its handler for good and instruments come and go behind it, because umockdev aborts a process
// whose handler is detached while it opens the device.
struct Port {
    std::mutex mutex;
    Instrument* instrument = nullptr;
    std::map<UMockdevIoctlClient*, UsbFile> files;
};

struct Bus {
    Bus() {
        if (!UsbAvailable()) throw std::runtime_error("simulated USB needs umockdev preloaded");
        prctl(PR_SET_TIMERSLACK, 1);  // inherited by umockdev's thread
        testbed = umockdev_testbed_new();
    }
    ~Bus() { g_object_unref(testbed); }

    UMockdevTestbed* testbed = nullptr;
    std::mutex mutex;
    std::map<int, Port> ports;
    std::set<int> taken;
};

Bus& TheBus() {
    static Bus bus;
    return bus;
}

Bytes Descriptors() {
    constexpr std::uint16_t kVendor = VEXO_USB_VENDOR_ID;
    constexpr std::uint16_t kProduct = VEXO_USB_PRODUCT_ID;
    constexpr std::uint16_t kMaxPacketBytes = 512;
    Bytes bytes;
    const auto add = [&](const auto& descriptor) {
        Append(bytes, ByteView(reinterpret_cast<const std::uint8_t*>(&descriptor), descriptor.bLength));
    };
    add(usb_device_descriptor{.bLength = USB_DT_DEVICE_SIZE,
                              .bDescriptorType = USB_DT_DEVICE,
                              .bcdUSB = 0x0200,
                              .bMaxPacketSize0 = 64,
                              .idVendor = kVendor,
                              .idProduct = kProduct,
                              .bNumConfigurations = 1});
    add(usb_config_descriptor{
        .bLength = USB_DT_CONFIG_SIZE,
        .bDescriptorType = USB_DT_CONFIG,
        .wTotalLength = USB_DT_CONFIG_SIZE + USB_DT_INTERFACE_SIZE + 2 * USB_DT_ENDPOINT_SIZE,
        .bNumInterfaces = 1,
        .bConfigurationValue = 1,
        .bmAttributes = USB_CONFIG_ATT_ONE});
    add(usb_interface_descriptor{.bLength = USB_DT_INTERFACE_SIZE,
                                 .bDescriptorType = USB_DT_INTERFACE,
                                 .bNumEndpoints = 2,
                                 .bInterfaceClass = USB_CLASS_VENDOR_SPEC});
    for (const std::uint8_t address : {kBulkOutEndpoint, kBulkInEndpoint}) {
        add(usb_endpoint_descriptor{.bLength = USB_DT_ENDPOINT_SIZE,
                                    .bDescriptorType = USB_DT_ENDPOINT,
                                    .bEndpointAddress = address,
                                    .bmAttributes = USB_ENDPOINT_XFER_BULK,
                                    .wMaxPacketSize = kMaxPacketBytes});
    }
    return bytes;
}

// Address 1 would be the root hub's.
int AddressAt(int port) {
    return port + 1;
}

std::string NodePath(int port) {
    std::ostringstream path;
    path << "/dev/bus/usb/001/" << std::setfill('0') << std::setw(3) << AddressAt(port);
    return path.str();
}

// Where a port's device shows in the testbed's copy of /sys and /dev.
struct Places {
    Places(const Bus& bus, int port) {
        const g_autofree gchar* root_text = umockdev_testbed_get_root_dir(bus.testbed);
        const fs::path root = root_text;
        const std::string name = "1-" + std::to_string(port);
        device = root / "sys/devices" / name;
        listing = root / "sys/bus/usb/devices" / name;
        node = root_text + NodePath(port);
    }

    fs::path device;
    fs::path listing;
    fs::path node;
};

// umockdev's own calls for this send hot-plug events, and abort the process if another thread's libusb stops
// listening at that moment. Without the events, a libusb context sees the devices of the time it was made.
void ShowDevice(const Places& places, int port, bool may_open) {
    for (const fs::path& folder : {places.device, places.listing.parent_path(), places.node.parent_path()}) {
        fs::create_directories(folder);
    }
    const Bytes descriptors = Descriptors();
    WriteFile(places.device / "descriptors", std::string(descriptors.begin(), descriptors.end()));
    WriteFile(places.device / "uevent", "DEVTYPE=usb_device\nDEVNAME=" + NodePath(port) + "\n");
    WriteFile(places.device / "busnum", "1\n");
    WriteFile(places.device / "devnum", std::to_string(AddressAt(port)) + "\n");
    WriteFile(places.device / "speed", "480\n");
    WriteFile(places.device / "bConfigurationValue", "1\n");
    fs::create_symlink("../../bus/usb", places.device / "subsystem");
    if (may_open) {
        WriteFile(places.node, "");
    } else {
        fs::create_symlink(kForbiddenFile, places.node);
    }
    fs::create_symlink("../../../devices" / places.device.filename(), places.listing);
}

void HideDevice(const Places& places) {
    for (const fs::path& path : {places.listing, places.node, places.device}) fs::remove_all(path);
}

void Forget(gpointer data, GObject* client) {
    Port& port = *static_cast<Port*>(data);
    const std::lock_guard lock(port.mutex);
    port.files.erase(reinterpret_cast<UMockdevIoctlClient*>(client));
}

// The file that a client has open, unless it opened an empty port.
UsbFile* FileOf(Port& port, UMockdevIoctlClient* client) {
    if (const auto known = port.files.find(client); known != port.files.end()) return &known->second;
    if (port.instrument == nullptr) return nullptr;
    g_object_weak_ref(G_OBJECT(client), Forget, &port);
    return &port.files.try_emplace(client, *port.instrument).first->second;
}

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

struct Unwatched {
    Unwatched() { __tsan_ignore_thread_begin(); }
    Unwatched(const Unwatched&) = delete;
    Unwatched& operator=(const Unwatched&) = delete;
    ~Unwatched() { __tsan_ignore_thread_end(); }
};
#endif

// Runs on umockdev's thread, which serves all ports. It gets the request from the submitting thread and gives
// it back through locks that ThreadSanitizer cannot see, so what the instrument does here is not watched.
gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
#if defined(__SANITIZE_THREAD__)
    const Unwatched unwatched;
#endif
    Port& port = *static_cast<Port*>(data);
    void* argument = nullptr;
    std::memcpy(&argument, umockdev_ioctl_client_get_arg(client)->data, sizeof argument);

    std::unique_lock lock(port.mutex);
    UsbFile* file = FileOf(port, client);
    const int error =
        file != nullptr ? file->Ioctl(umockdev_ioctl_client_get_request(client), argument) : ENODEV;
    const bool waiting = error == EAGAIN && file->Waiting();
    lock.unlock();

    if (waiting) std::this_thread::sleep_for(kPauseWhenWaiting);
    umockdev_ioctl_client_complete(client, error == 0 ? 0 : -1, error);
    return TRUE;
}

Port& PortAt(Bus& bus, int number) {
    const auto [entry, is_new] = bus.ports.try_emplace(number);
    if (is_new) {
        g_autoptr(GObject) handler = G_OBJECT(umockdev_ioctl_base_new());
        g_signal_connect(handler, "handle-ioctl", G_CALLBACK(OnIoctl), &entry->second);
        if (!umockdev_testbed_attach_ioctl(bus.testbed, NodePath(number).c_str(),
                                           UMOCKDEV_IOCTL_BASE(handler), nullptr)) {
            throw std::runtime_error("umockdev takes no handler for " + NodePath(number));
        }
    }
    return entry->second;
}

// With no instrument, empties the port.
void Seat(Port& port, Instrument* instrument) {
    const std::lock_guard lock(port.mutex);
    for (auto& [client, file] : port.files) file.Disconnect();
    port.instrument = instrument;
}

}  // namespace

UsbFront::UsbFront(Instrument& instrument, const UsbOptions& options) : port_(1) {
    Bus& bus = TheBus();
    const std::lock_guard lock(bus.mutex);
    while (!bus.taken.insert(port_).second) ++port_;
    Seat(PortAt(bus, port_), &instrument);
    ShowDevice(Places(bus, port_), port_, options.may_open);
}

UsbFront::~UsbFront() {
    Unplug();
}

std::uint32_t UsbFront::Index() const {
    Bus& bus = TheBus();
    const std::lock_guard lock(bus.mutex);
    return static_cast<std::uint32_t>(std::distance(bus.taken.begin(), bus.taken.find(port_)));
}

void UsbFront::Unplug() {
    Bus& bus = TheBus();
    const std::lock_guard lock(bus.mutex);
    if (port_ == 0) return;
    Seat(PortAt(bus, port_), nullptr);
    HideDevice(Places(bus, port_));
    bus.taken.erase(std::exchange(port_, 0));
}

}  // namespace vexo::sim
