#include <tuple>

#include "core/firmware/loader.hpp"
#include "core/firmware/update.hpp"
#include "support/numeric.hpp"
#include "support/text.hpp"

namespace vexo {
namespace {

constexpr std::size_t kPacketBytes = 197;

// A configuration flash of 512 Mbit holds the bitstream of the largest FPGA that such a loader serves.
constexpr std::size_t kMostImageBytes = 64 << 20;

// The loader confirms a command by showing it as its status. A packet's length is a command too.
constexpr std::uint8_t kBegin = 1;
constexpr std::uint8_t kFinish = 5;
constexpr std::uint8_t kErased = 0x55;

constexpr int kConfirmationReads = 20;
constexpr int kEraseReads = 300;

Status FwUpdate_SendFPGAFrame(UsbDevice& device, InstructionCode code, Bytes payload) {
    UsbFrame frame{};
    const WireWriter field(frame);
    field(0, code);
    field(1, static_cast<std::uint8_t>(payload.size()));
    field.Copy(2, payload);
    return WriteFrame(device, frame);
}

Status SendCommand(UsbDevice& device, std::uint8_t command) {
    return FwUpdate_SendFPGAFrame(device, InstructionCode::Device_FPGAUpdateCommand, {&command, 1});
}

bool AwaitStatus(UsbDevice& device, std::uint8_t awaited, int reads) {
    for (int read = 0; read < reads; ++read) {
        std::uint8_t status = 0;
        if (ReadAck(device, {&status, 1}) == RC_Ok && status == awaited) return true;
    }
    return false;
}

Status EraseFlash(UsbDevice& device) {
    if (SendCommand(device, kBegin) != RC_Ok || !AwaitStatus(device, kBegin, kConfirmationReads)) {
        return RC_FirmwareStartFailed;
    }
    Print("Application 1 Hardware upgrade in progress...\n");
    Print("Erase Flash, please wait...\n");
    if (!AwaitStatus(device, kErased, kEraseReads)) return RC_FirmwareEraseTimeout;
    Print("Erase completed!\n");
    return RC_Ok;
}

Status SendPacket(UsbDevice& device, Bytes packet) {
    const auto length = static_cast<std::uint8_t>(packet.size());
    VEXO_TRY(FwUpdate_SendFPGAFrame(device, InstructionCode::Device_FPGAUpdateData, packet));
    VEXO_TRY(SendCommand(device, length));
    // Not insisted on: loaders in the field may never confirm a packet.
    std::ignore = AwaitStatus(device, length, kConfirmationReads);
    return RC_Ok;
}

Status SendImage(UsbDevice& device, Bytes image) {
    const std::size_t packets = DivideRoundingUp(image.size(), kPacketBytes);
    Print("Data packet number is %zu\n", packets);
    StartProgress("Downloading...");
    for (std::size_t i = 0; i < packets; ++i) {
        VEXO_TRY(SendPacket(device, Chunk(image, i, kPacketBytes)));
        ShowProgress(i, packets);
    }
    return RC_Ok;
}

}  // namespace

Status Device_FPGAFirmwareUpdate(std::uint32_t device_index, const std::string& path) {
    // Read first, so that an image that is not fit to send leaves the instrument alone.
    const auto image = ReadFirmwareImage(path, kMostImageBytes);
    if (!image) return RC_FirmwareFileOpenFailed;
    const auto device = UsbDevice::Open(device_index);
    if (!device) return RC_Failed;

    VEXO_TRY(EraseFlash(*device));
    VEXO_TRY(SendImage(*device, *image));
    VEXO_TRY(FailAs(SendCommand(*device, kFinish), RC_FirmwareFinishFailed));
    Print("\nFPGA firmware update completed!\n");
    return RC_Ok;
}

}  // namespace vexo
