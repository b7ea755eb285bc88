/*
 * Updates the GNSS receiver's firmware through the USB controller, which passes frames on and
 * hands back the answers. The image is read before the device is opened, so an unusable file
 * touches no hardware. A start frame goes first, then the image piece by piece, and the first
 * failed transfer or refused frame ends the update with its status.
 */
#include "core/firmware/loader.hpp"
#include "core/firmware/update.hpp"
#include "support/numeric.hpp"
#include "support/text.hpp"

namespace vexo {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kFrameImageBytes = 196;

// The receiver's firmware lies in a flash of a few MiB.
constexpr std::size_t kMostImageBytes = 16 << 20;

// How long the USB controller waits for the receiver's answer.
constexpr std::uint16_t kStartWaitMs = 10000;
constexpr std::uint16_t kDataWaitMs = 2000;

enum class FrameType : std::uint8_t { kStart = 0, kData = 1, kLastData = 2 };

UsbFrame GnssUpdateFrame(FrameType type, Bytes payload = {}) {
    UsbFrame frame{};
    const WireWriter field(frame);
    field(0, '$');
    field(1, type);
    field(2, static_cast<std::uint8_t>(payload.size()));
    field.Copy(3, payload);
    return frame;
}

Status SendFrame(UsbDevice& device, const UsbFrame& frame, std::uint16_t wait_ms, Status if_refused) {
    std::array<std::uint8_t, 2> answer{};
    VEXO_TRY(PassThrough(device, frame, wait_ms, answer));
    // A failed transfer has already returned through VEXO_TRY, so `if_refused` stands for an
    // answer that arrived but does not begin with ACK. The second byte is not looked at.
    return answer.front() == kAcknowledge ? RC_Ok : if_refused;
}

Status SendImage(UsbDevice& device, Bytes image, const Wait& wait) {
    const std::size_t frames = DivideRoundingUp(image.size(), kFrameImageBytes);
    StartProgress("Updating GNSS Firmware...");
    for (std::size_t i = 0; i < frames; ++i) {
        // An image of 400 bytes takes three frames, typed kData, kData and kLastData. One of 196
        // bytes or fewer is sent as kLastData alone.
        const FrameType type = i + 1 == frames ? FrameType::kLastData : FrameType::kData;
        const UsbFrame frame = GnssUpdateFrame(type, Chunk(image, i, kFrameImageBytes));
        VEXO_TRY(SendFrame(device, frame, kDataWaitMs, RC_FirmwareBlockRejected));
        wait(10ms);
        ShowProgress(i + 1, frames);
    }
    Print("\n");
    return RC_Ok;
}

}  // namespace

Status Device_GNSSFirmwareUpdate(std::uint32_t device_index, const std::string& path, const Wait& wait) {
    Print("Ready to update GNSS firmware, please wait for about 5 seconds\n");
    const auto image = ReadFirmwareImage(path, kMostImageBytes);
    if (!image) return RC_FirmwareFileOpenFailed;
    const auto device = UsbDevice::Open(device_index);
    if (!device) return RC_Failed;

    wait(200ms);
    VEXO_TRY(SendFrame(*device, GnssUpdateFrame(FrameType::kStart), kStartWaitMs, RC_FirmwareStartFailed));
    wait(200ms);
    return SendImage(*device, *image, wait);
}

}  // namespace vexo
