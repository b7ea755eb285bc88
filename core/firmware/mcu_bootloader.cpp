/*
 * Carries a file to the microcontroller's bootloader in one transfer. ReadMcuFile builds the
 * header block and loads the image before any device is involved. FwUpdate_DownloadMCUFile then
 * enters the bootloader, sends the header, the numbered image blocks and the end of transmission,
 * with pauses in between. The steps change the device's control timeout as they go, and two of
 * them take their result from its last control status, so an added request can change what they
 * return.
 */
#include "core/firmware/mcu_bootloader.hpp"

#include <tuple>

#include "support/numeric.hpp"
#include "support/text.hpp"

namespace vexo {
namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kStartOfHeading = 1;
constexpr std::uint8_t kEndOfTransmission = 4;
constexpr std::uint8_t kBeginDownload = '1';
constexpr std::uint8_t kLeaveBootloader = '3';

constexpr std::size_t kBlockContentsOffset = 3;
constexpr std::size_t kBlockImageBytes = 128;

// The bootloader writes the microcontroller's own flash, which holds a few MiB at most.
constexpr std::size_t kMostImageBytes = 16 << 20;

constexpr std::uint16_t kBriefTimeoutMs = 1000;
constexpr std::uint16_t kUsualTimeoutMs = 2000;
constexpr std::uint16_t kHeaderTimeoutMs = 5000;

using Answer = std::array<std::uint8_t, 100>;

UsbFrame CommandFrame(std::uint8_t command) {
    return {command};
}

// The header is block 0. Numbers wrap after 255.
UsbFrame YmodemBlock(std::size_t number, Bytes contents) {
    // The zeros pad the last block if the image ends inside it, and they follow the header's text.
    UsbFrame frame{};
    const WireWriter field(frame);
    field(0, kStartOfHeading);
    field(1, static_cast<std::uint8_t>(number));
    // The complement lets the receiver check the number. Both are cut to one byte, so block 257 is
    // sent as 1 and 254.
    field(2, static_cast<std::uint8_t>(~number));
    field.Copy(kBlockContentsOffset, contents);
    return frame;
}

Status SendCommand(UsbDevice& device, std::uint8_t command) {
    Answer unread{};
    return PassThrough(device, CommandFrame(command), kUsualTimeoutMs, unread);
}

// A microcontroller that is starting its bootloader may miss a request or answer with nothing. Only a USB
// error on the last request counts.
Status FwUpdate_EnterMCUBootloader(UsbDevice& device, const Wait& wait) {
    device.Timeouts().control_ms = kBriefTimeoutMs;
    std::ignore = WriteFrame(
        device, CommandFrame(static_cast<std::uint8_t>(InstructionCode::Device_EnterMCUBootloader)));
    wait(10ms);
    std::ignore = SendCommand(device, kBeginDownload);
    device.Timeouts().control_ms = kUsualTimeoutMs;
    return device.LastControlStatus();
}

// The acknowledgement is waited for but not insisted on: bootloaders in the field may never send it.
Status FwUpdate_SendYmodemHeader(UsbDevice& device, const UsbFrame& header) {
    constexpr int kFurtherReads = 10;

    device.Timeouts().control_ms = kHeaderTimeoutMs;
    Answer answer{};
    std::ignore = PassThrough(device, header, kHeaderTimeoutMs, answer);
    // An ACK in the first answer skips the loop; otherwise it ends at the first ACK or after ten
    // reads. The status returned below is then that of the last transfer made.
    for (int read = 0; read < kFurtherReads && answer.front() != kAcknowledge; ++read) {
        std::ignore = ReadAck(device, answer);
    }
    device.Timeouts().control_ms = kUsualTimeoutMs;
    return device.LastControlStatus();
}

Status FwUpdate_SendYmodemBlock(UsbDevice& device, const UsbFrame& block) {
    device.Timeouts().control_ms = kBriefTimeoutMs;
    Answer unread{};
    const Status written = WriteFrame(device, block);
    // The read is made even if the write failed, and if both fail, its error is the one returned.
    // Only the USB status counts here, not the bytes of the answer.
    VEXO_TRY(ReadAck(device, unread));
    VEXO_TRY(written);
    device.Timeouts().control_ms = kUsualTimeoutMs;
    return RC_Ok;
}

Status SendImage(UsbDevice& device, Bytes image) {
    const std::size_t blocks = DivideRoundingUp(image.size(), kBlockImageBytes);
    StartProgress("Updating...");
    for (std::size_t i = 0; i < blocks; ++i) {
        // Image blocks count from 1 because the header is block 0. An image of 300 bytes takes
        // blocks 1 to 3.
        VEXO_TRY(FwUpdate_SendYmodemBlock(device, YmodemBlock(i + 1, Chunk(image, i, kBlockImageBytes))));
        ShowProgress(i + 1, blocks);
    }
    Print("\n");
    return RC_Ok;
}

Status FwUpdate_SendYmodemEnd(UsbDevice& device, const Wait& wait) {
    // Whatever becomes of this command, the bootloader is still told to leave, and that second
    // command decides the result.
    std::ignore = SendCommand(device, kEndOfTransmission);
    wait(50ms);
    return SendCommand(device, kLeaveBootloader);
}

}  // namespace

std::optional<McuFile> ReadMcuFile(const std::string& path) {
    auto image = ReadFirmwareImage(path, kMostImageBytes);
    if (!image) return std::nullopt;

    // The path as given, a zero byte and the size in decimal: "fw.bin" with 300 bytes makes 6 + 1
    // + 3 = 10 characters.
    const std::string text = path + '\0' + std::to_string(image->size());
    // Refused here so that copying the text behind the three leading bytes cannot run past the
    // frame.
    if (kBlockContentsOffset + text.size() > sizeof(UsbFrame)) return std::nullopt;
    return McuFile{YmodemBlock(0, std::vector<std::uint8_t>(text.begin(), text.end())), std::move(*image)};
}

Status FwUpdate_DownloadMCUFile(UsbDevice& device, const McuFile& file, const Wait& wait) {
    VEXO_TRY(FwUpdate_EnterMCUBootloader(device, wait));
    wait(100ms);
    VEXO_TRY(FwUpdate_SendYmodemHeader(device, file.header));
    wait(3s);
    VEXO_TRY(SendImage(device, file.image));
    wait(100ms);
    return FwUpdate_SendYmodemEnd(device, wait);
}

}  // namespace vexo
