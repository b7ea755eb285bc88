// The messages of the TCP protocol.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/bus/ethernet/frame_queue.hpp"
#include "core/bus/ethernet/packet_requests.hpp"
#include "core/bus/packet.hpp"

namespace vexo {

enum EthOp : std::uint32_t {
    EthOp_Open = 1,
    EthOp_Close = 2,
    EthOp_QueryBusInfo = 3,
    EthOp_SendRxInstruction = 4,
    EthOp_QueryDeviceInfo = 5,
    EthOp_SetTransferSize = 6,
    EthOp_SendRxInstruction_MultiPackets = 7,
    EthOp_Query = 8,
    EthOp_SendRxInstruction_MultiPackets96 = 9,
    EthOp_DownloadData = 10,
    EthOp_SetRxTimeout = 11,
    EthOp_PrepareStart = 12,
    EthOp_ReadDataPacket = 13,
    EthOp_SetTxTimeout = 14,
    EthOp_SendTxInstruction = 15,
    EthOp_SetIPAddr = 16,
    EthOp_RestartNetwork = 18,
    EthOp_Reboot = 19,
};

// A request is its operation word and its fields, without padding. It is put together before it is
// written, because a second write would wait for the first to be acknowledged.
class EthRequest {
public:
    template <typename... Fields>
    Bytes Build(EthOp operation, const Fields&... fields) {
        bytes_.clear();
        Append(operation);
        (Append(fields), ...);
        return bytes_;
    }

    Bytes Build(const PacketFormat& format, const EthPacketRequest& request) {
        constexpr std::uint16_t kPadding = 0;
        Build(EthOp_ReadDataPacket, format.bytes_per_read, kHeaderBytes, kTrailerBytes, format.packet_size,
              kPadding, kHeaderSync, kTrailerSync);
        if (request.trigger_mode) Append(*request.trigger_mode);
        if (request.packets) Append(*request.packets);
        return bytes_;
    }

private:
    void Append(Bytes field) { bytes_.insert(bytes_.end(), field.begin(), field.end()); }

    template <WireField T>
    void Append(const T& field) {
        const std::size_t offset = bytes_.size();
        bytes_.resize(offset + sizeof field);
        WireWriter{bytes_}(offset, field);
    }

    std::vector<std::uint8_t> bytes_;
};

// All that the instrument sends begins with a flag byte. Inside the answer to a request, a flag other than 0
// stands before a data frame, and 0 ends the frames: the status block follows. The frames that answer a
// request for packets begin with a flag too, to which nothing gives a value: an instrument may send any,
// and change it from one frame to the next. So 0 there may begin a frame, or an answer that nobody asked for.
inline constexpr std::uint8_t kNoMoreFrames = 0;
inline constexpr std::size_t kFlagBytes = 1;
inline constexpr std::size_t kStatusBlockBytes = 8191;
inline constexpr std::size_t kAnswerBytes = kFlagBytes + kStatusBlockBytes;

// A data frame is a status and a 512-byte header, which counts the bytes of the packet that follows. A status
// block that stands where a frame could holds what would be that frame's packet from the same offset.
inline constexpr std::size_t kStatusAndHeaderBytes = 4 + 512;
// What a packet read takes before the packet: the flag, the status and the header.
inline constexpr std::size_t kFlagStatusAndHeaderBytes = kFlagBytes + kStatusAndHeaderBytes;

// `bytes` begins with a frame's status, or with a status block that stands where one could.
inline EthFrameHead DecodeFrameHead(Bytes bytes) {
    const WireReader field(bytes);
    return {.status = field.Get<Status>(0), .packet_bytes = field.Get<std::uint32_t>(4 + 100)};
}

struct EthStatusBlock {
    Status Result() const { return WireReader(bytes).Get<Status>(0); }
    Bytes Data() const { return Bytes(bytes).subspan(4); }

    BusInfo AsBusInfo() const {
        const WireReader field(Data());
        return {.speed = field.Get<std::uint32_t>(0), .version = field.Get<std::uint32_t>(4)};
    }

    std::array<std::uint8_t, 8191> bytes;
};

}  // namespace vexo
