/*
 * Finds one instrument among the attached USB devices, opens it through libusb and carries its
 * control and bulk transfers. Opening runs in two steps, first the context and handle, then the
 * bulk endpoints with their interfaces, and the destructor undoes however much of that was
 * reached. Control requests share one helper that builds the request type and records the outcome
 * for later inquiry. Bulk transfers rely on the endpoint addresses found while opening, where 0
 * stands for a missing endpoint.
 */
#include "core/bus/usb/usb_device.hpp"

#include <libusb.h>

#include <algorithm>
#include <limits>
#include <tuple>
#include <vector>

#include "support/numeric.hpp"
#include "support/text.hpp"

namespace vexo {
namespace {

// Linux lets all transfers together hold 16 MiB. On the wire, pieces look the same as one long transfer.
constexpr std::size_t kLongestBulkWrite = 4 << 20;

// libusb takes 0 to mean for ever.
unsigned Finite(std::uint32_t timeout_ms) {
    return std::max(timeout_ms, 1U);
}

bool IsInstrument(libusb_device* device) {
    libusb_device_descriptor descriptor{};
    // A device whose descriptor cannot be read is passed over and does not fail the search.
    return libusb_get_device_descriptor(device, &descriptor) == LIBUSB_SUCCESS &&
           descriptor.idVendor == VEXO_USB_VENDOR_ID && descriptor.idProduct == VEXO_USB_PRODUCT_ID;
}

// Unlike a device's address, its place in the tree of hubs survives replugging and restarts.
auto Place(libusb_device* device) {
    // Unused levels stay 0, so a shorter path sorts before a deeper one that begins alike: ports 2
    // come before ports 2, 3. The bus number is compared first, and the address only breaks ties.
    std::array<std::uint8_t, 7> ports{};
    libusb_get_port_numbers(device, ports.data(), ports.size());
    return std::tuple(libusb_get_bus_number(device), ports, libusb_get_device_address(device));
}

void ExplainRefusal(int error) {
    if (error == LIBUSB_ERROR_ACCESS) {
        Complain(
            "no permission to open the USB instrument: put the udev rule 70-vexo.rules into "
            "/etc/udev/rules.d and plug it in again");
    } else if (error == LIBUSB_ERROR_BUSY) {
        Complain("the USB instrument is already in use");
    }
}

}  // namespace

std::unique_ptr<UsbDevice> UsbDevice::Open(std::uint32_t index) {
    // Owned from the start, so that a failure in either step below lets the destructor release
    // what was already acquired.
    std::unique_ptr<UsbDevice> device(new UsbDevice);
    int error = device->Connect(index);
    if (error == LIBUSB_SUCCESS) error = device->ClaimBulkEndpoints();
    if (error == LIBUSB_SUCCESS) return device;
    ExplainRefusal(error);
    return nullptr;
}

UsbDevice::~UsbDevice() {
    // libusb needs this order: interfaces are released while the handle is open, and the handle is
    // closed before its context ends. After a partial opening the bits are 0 and the pointers
    // null, so those steps are skipped.
    for (int number = 0; number < std::numeric_limits<std::uint32_t>::digits; ++number) {
        if (Bits(claimed_interfaces_, number) != 0) libusb_release_interface(handle_, number);
    }
    if (handle_ != nullptr) libusb_close(handle_);
    if (context_ != nullptr) libusb_exit(context_);
}

int UsbDevice::Connect(std::uint32_t index) {
    libusb_context* context = nullptr;
    if (const int error = libusb_init(&context); error != LIBUSB_SUCCESS) return error;
    // Stored before anything else can fail, so that the destructor ends the context on every later
    // error path.
    context_ = context;

    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(context_, &devices);
    // A negative count is itself the libusb error, and there is no list to free.
    if (count < 0) return static_cast<int>(count);
    // The 1 also drops the list's reference to each device. An opened handle holds a reference of
    // its own, so the chosen device outlives the list.
    const auto release = [](libusb_device** list) { libusb_free_device_list(list, 1); };
    const std::unique_ptr<libusb_device*, decltype(release)> owner(devices, release);

    std::vector<libusb_device*> instruments;
    std::copy_if(devices, devices + count, std::back_inserter(instruments), IsInstrument);
    std::ranges::sort(instruments, {}, Place);
    return index < instruments.size() ? libusb_open(instruments[index], &handle_) : LIBUSB_ERROR_NOT_FOUND;
}

// Takes the first bulk endpoint of each direction. A model without a transmitter may have only one.
int UsbDevice::ClaimBulkEndpoints() {
    libusb_config_descriptor* config = nullptr;
    int error = libusb_get_active_config_descriptor(libusb_get_device(handle_), &config);
    if (error != LIBUSB_SUCCESS) return error;

    for (const libusb_interface& interface : std::span(config->interface, config->bNumInterfaces)) {
        if (interface.num_altsetting == 0) continue;
        // Only the first alternate setting is looked at, and no other is ever selected.
        const libusb_interface_descriptor& setting = interface.altsetting[0];
        for (const libusb_endpoint_descriptor& endpoint :
             std::span(setting.endpoint, setting.bNumEndpoints)) {
            const bool bulk =
                (endpoint.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_BULK;
            // The top bit of the address gives the direction: 0x81 would go to `bulk_in_`, 0x01 to
            // `bulk_out_`.
            std::uint8_t& address =
                (endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0 ? bulk_in_ : bulk_out_;
            // 0 can mark an empty slot because endpoint 0 is always the control endpoint. After an
            // error the loops run on without claiming more, so that the descriptor is freed in one
            // place.
            if (!bulk || address != 0 || error != LIBUSB_SUCCESS) continue;
            address = endpoint.bEndpointAddress;
            // libusb refuses interface numbers from 32 up, so the bit exists.
            error = libusb_claim_interface(handle_, setting.bInterfaceNumber);
            // When both endpoints belong to one interface it is claimed twice, which libusb
            // accepts, and the single bit has it released once.
            if (error == LIBUSB_SUCCESS) claimed_interfaces_ |= 1U << setting.bInterfaceNumber;
        }
    }
    libusb_free_config_descriptor(config);
    return error;
}

int UsbDevice::Control(UsbRequest request, std::uint16_t value, std::uint16_t index, MutableBytes data) {
    // The direction is taken from the request number: 0x86 gives type 0xA0, a class read from the
    // device, and 0x01 gives 0x20, a write.
    const auto type = static_cast<std::uint8_t>((request & unsigned{LIBUSB_ENDPOINT_DIR_MASK}) |
                                                LIBUSB_REQUEST_TYPE_CLASS | LIBUSB_RECIPIENT_DEVICE);
    const int moved =
        libusb_control_transfer(handle_, type, request, value, index, data.data(),
                                static_cast<std::uint16_t>(data.size()), Finite(timeouts_.control_ms));
    last_control_status_ = moved < 0 ? RC_BusTransferFailed : RC_Ok;
    return moved;
}

Status UsbDevice::ControlWrite(UsbRequest request, std::uint16_t value, std::uint16_t index, Bytes data) {
    // libusb has one non-const pointer for both directions. It only reads through it when the
    // request's top bit is clear, so a read request must not be passed here.
    const MutableBytes only_read(const_cast<std::uint8_t*>(data.data()), data.size());
    // Empty `data` moves nothing and therefore counts as a failure, though LastControlStatus would
    // still say RC_Ok.
    return Control(request, value, index, only_read) > 0 ? RC_Ok : RC_BusTransferFailed;
}

Status UsbDevice::ControlRead(UsbRequest request, std::uint16_t value, std::uint16_t index, MutableBytes data,
                              std::size_t* received) {
    const int moved = Control(request, value, index, data);
    // On failure `received` is left untouched.
    if (moved <= 0) return RC_BusTransferFailed;
    if (received != nullptr) *received = static_cast<std::size_t>(moved);
    return RC_Ok;
}

Status UsbDevice::BulkRead(MutableBytes& buffer) {
    if (bulk_in_ == 0) return RC_Failed;
    int moved = 0;
    const int error = libusb_bulk_transfer(handle_, bulk_in_, buffer.data(), static_cast<int>(buffer.size()),
                                           &moved, Finite(timeouts_.bulk_in_ms));
    // A packet that completes just as the wait ends is whole, and would be lost without a word.
    const bool whole = moved == std::ssize(buffer);
    // With 512 of 1024 bytes in when the time runs out, this is a timeout and `buffer` keeps its
    // full length.
    if (error == LIBUSB_ERROR_TIMEOUT && !whole) return RC_PacketTimeout;
    if (error != LIBUSB_ERROR_TIMEOUT && error != LIBUSB_SUCCESS) return RC_Failed;
    // A short transfer that ended without error is a success. The caller's span shrinks with it,
    // so it must be set to full length again before the next read.
    buffer = buffer.first(static_cast<std::size_t>(moved));
    return RC_Ok;
}

Status UsbDevice::BulkWrite(Bytes data) {
    if (bulk_out_ == 0) return RC_BusTransferFailed;
    // 10 MiB go out as pieces of 4, 4 and 2 MiB, each with the full timeout to itself. Empty data
    // succeeds without a transfer.
    for (std::size_t i = 0; i < DivideRoundingUp(data.size(), kLongestBulkWrite); ++i) {
        const Bytes piece = Chunk(data, i, kLongestBulkWrite);
        int moved = 0;
        const int error =
            libusb_bulk_transfer(handle_, bulk_out_, const_cast<std::uint8_t*>(piece.data()),
                                 static_cast<int>(piece.size()), &moved, Finite(timeouts_.bulk_out_ms));
        // A piece that moved only in part also fails. The pieces before it have already gone out.
        if (error != LIBUSB_SUCCESS || moved != std::ssize(piece)) return RC_BusTransferFailed;
    }
    return RC_Ok;
}

Status UsbDevice::Reset() {
    return FailAs(libusb_reset_device(handle_), RC_BusTransferFailed);
}

}  // namespace vexo
