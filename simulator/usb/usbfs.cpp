/*
 * Answers the usbfs ioctls of a USB host from a simulated controller. A submitted URB becomes a
 * Transfer, is logged, may meet a planned fault, and is otherwise handled at once. Until the host
 * reaps it, an accepted URB sits in one of three queues: a read without data in reading_, one held
 * back by a fault in stalled_, a finished one in complete_. Reaping is also what moves a waiting
 * read forward, since packets are fetched only then.
 */
#include "simulator/usb/usbfs.hpp"

#include <linux/usb/ch9.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

namespace vexo::sim {
namespace {

constexpr std::size_t kSetupBytes = sizeof(usb_ctrlrequest);

bool IsControl(const usbdevfs_urb& urb) {
    return urb.type == USBDEVFS_URB_TYPE_CONTROL;
}

std::span<std::uint8_t> Buffer(const usbdevfs_urb& urb) {
    return {static_cast<std::uint8_t*>(urb.buffer), static_cast<std::size_t>(urb.buffer_length)};
}

// A control URB's buffer starts with the eight-byte setup packet, which the host must always
// supply; a bulk buffer is data throughout.
std::span<std::uint8_t> DataStage(const usbdevfs_urb& urb) {
    return Buffer(urb).subspan(IsControl(urb) ? kSetupBytes : 0);
}

bool IsInward(const usbdevfs_urb& urb) {
    return ((IsControl(urb) ? Buffer(urb)[0] : urb.endpoint) & USB_DIR_IN) != 0;
}

bool IsAddressedRightly(const usbdevfs_urb& urb) {
    // The direction bit is masked out, so 0xA0 (in) and 0x20 (out) both pass.
    if (IsControl(urb)) return (Buffer(urb)[0] & ~USB_DIR_IN) == (USB_TYPE_CLASS | USB_RECIP_DEVICE);
    return urb.type == USBDEVFS_URB_TYPE_BULK &&
           (urb.endpoint == kBulkInEndpoint || urb.endpoint == kBulkOutEndpoint);
}

Transfer ToTransfer(const usbdevfs_urb& urb) {
    using enum Transfer::Kind;
    Transfer transfer{.kind = IsInward(urb) ? kBulkIn : kBulkOut, .length = DataStage(urb).size()};
    if (!IsInward(urb)) transfer.data = ToBytes(DataStage(urb));
    if (IsControl(urb)) {
        transfer.kind = IsInward(urb) ? kControlIn : kControlOut;
        transfer.request = Get<std::uint8_t>(Buffer(urb), offsetof(usb_ctrlrequest, bRequest));
        transfer.value = Get<std::uint16_t>(Buffer(urb), offsetof(usb_ctrlrequest, wValue));
        transfer.index = Get<std::uint16_t>(Buffer(urb), offsetof(usb_ctrlrequest, wIndex));
    }
    return transfer;
}

}  // namespace

int UsbFile::Ioctl(unsigned long request, void* argument) {
    // Comes before the connection check, so that the host can still collect what Disconnect()
    // completed. ENODEV follows once that queue is empty.
    if (request == USBDEVFS_REAPURBNDELAY) return Reap(*static_cast<usbdevfs_urb**>(argument));
    if (!connected_) return ENODEV;
    switch (request) {
        case USBDEVFS_SUBMITURB: return Submit(*static_cast<usbdevfs_urb*>(argument));
        case USBDEVFS_DISCARDURB: return Discard(*static_cast<usbdevfs_urb*>(argument));
        case USBDEVFS_RESET: return Reset();
        case USBDEVFS_GET_CAPABILITIES:
            // With these libusb sends a bulk transfer of any size as one request.
            *static_cast<std::uint32_t*>(argument) =
                USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_BULK_SCATTER_GATHER;
            return 0;
        case USBDEVFS_CLAIMINTERFACE:
        case USBDEVFS_RELEASEINTERFACE:
        case USBDEVFS_DISCONNECT_CLAIM:
        case USBDEVFS_CLEAR_HALT: return 0;
        case USBDEVFS_GETDRIVER: return ENODATA;
        default: return ENOTTY;
    }
}

void UsbFile::Disconnect() {
    connected_ = false;
    for (usbdevfs_urb* urb : std::exchange(reading_, {})) Complete(*urb, ESHUTDOWN);
    for (usbdevfs_urb* urb : std::exchange(stalled_, {})) Complete(*urb, ESHUTDOWN);
}

int UsbFile::Submit(usbdevfs_urb& urb) {
    if (!IsAddressedRightly(urb)) {
        instrument_.Log().AddViolation("USB: neither a class request to the device nor a bulk endpoint's");
        return ENOENT;
    }
    urb.actual_length = 0;
    const Transfer transfer = ToTransfer(urb);
    const Fault fault = Admit(transfer);
    // A faulted transfer never reaches Handle(). The empty answer only steers it past the EPIPE
    // branch to Conclude(), which acts on the fault.
    const std::optional<Bytes> answer = fault == Fault::kNone ? controller_.Handle(transfer) : Bytes{};

    if (!answer) {
        Complete(urb, EPIPE);
    } else if (transfer.kind == Transfer::Kind::kBulkIn && fault == Fault::kNone) {
        // The data of a bulk read comes later, from ServeRead(); the controller's answer only
        // decides whether the read is accepted.
        reading_.push_back(&urb);
    } else {
        Conclude(urb, fault, *answer);
    }
    return 0;
}

int UsbFile::Discard(usbdevfs_urb& urb) {
    // A URB that has already completed is in neither queue, so it gets EINVAL and stays due for
    // reaping.
    if (std::erase(reading_, &urb) + std::erase(stalled_, &urb) == 0) return EINVAL;
    Complete(urb, ENOENT);
    return 0;
}

int UsbFile::Reap(usbdevfs_urb*& urb) {
    if (!reading_.empty()) ServeRead();
    if (complete_.empty()) return connected_ ? EAGAIN : ENODEV;
    urb = complete_.front();
    complete_.pop_front();
    return 0;
}

// The kernel bounds a reset's time itself, so a stall is one more way for it to fail.
int UsbFile::Reset() {
    const Transfer transfer{.kind = Transfer::Kind::kUsbReset};
    const Fault fault = Admit(transfer);
    // Must precede the next line, which reads connected_ to choose ENODEV over EIO.
    if (fault == Fault::kDisconnect) Disconnect();
    if (fault != Fault::kNone) return connected_ ? EIO : ENODEV;
    controller_.Handle(transfer);
    return 0;
}

Fault UsbFile::Admit(const Transfer& transfer) {
    instrument_.Log().Add(transfer);
    const Fault fault = instrument_.Faults().TakeTransferFault();
    if (fault != Fault::kNone) controller_.Lose(transfer);
    return fault;
}

void UsbFile::ServeRead() {
    usbdevfs_urb& urb = *reading_.front();
    if (const std::optional<OutgoingPacket> packet = instrument_.NextPacket(DataStage(urb).size())) {
        // Popped before Conclude(), which may disconnect: Disconnect() completes all of reading_,
        // and this URB would then be reaped twice.
        reading_.pop_front();
        Conclude(urb, packet->fault.fault, packet->bytes);
    }
}

void UsbFile::Conclude(usbdevfs_urb& urb, Fault fault, ByteView answer) {
    if (fault == Fault::kFail) return Complete(urb, EPIPE);
    if (fault != Fault::kNone) {
        // A stalled URB stays here until it is discarded or the device goes. For a disconnect, the
        // next line completes it at once with ESHUTDOWN.
        stalled_.push_back(&urb);
        if (fault == Fault::kDisconnect) Disconnect();
        return;
    }
    const std::span<std::uint8_t> data = DataStage(urb);
    if (answer.size() > data.size()) return Complete(urb, EOVERFLOW);

    if (IsInward(urb)) std::ranges::copy(answer, data.begin());
    // An outward transfer counts as sent in full, without the setup packet: a control buffer of
    // 108 bytes reports 100.
    urb.actual_length = static_cast<int>(IsInward(urb) ? answer.size() : data.size());
    Complete(urb, 0);
}

void UsbFile::Complete(usbdevfs_urb& urb, int error) {
    // The kernel reports a URB's status as a negative error number, while callers here pass it
    // positive.
    urb.status = -error;
    complete_.push_back(&urb);
}

}  // namespace vexo::sim
