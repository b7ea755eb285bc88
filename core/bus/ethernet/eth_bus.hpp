#pragma once

#include <chrono>
#include <memory>

#include "core/bus/bus.hpp"
#include "core/bus/ethernet/byte_link.hpp"
#include "core/bus/ethernet/eth_messages.hpp"

namespace vexo {

// Requests and their answers on one byte stream, which the instrument's data packets share.
//
// The stream has no marks to find one's place by, so the link reads it as the protocol lays it out and
// holds what it reads to what a truthful instrument sends. Where that fails, or where what has come could be
// read two ways, whatever follows could be taken for a later answer or packet: the link is given up, and
// every operation fails with RC_SocketTimeout. An answer that the instrument sends when none is owed is
// passed over where it is seen to be one, and the link stays in step.
class EthBus final : public Transport {
public:
    // `timeout` bounds each exchange.
    EthBus(std::unique_ptr<ByteLink> link, std::chrono::milliseconds timeout)
        : link_(std::move(link)), timeout_(timeout) {}

    Status Open();
    Status Close() override;

    Status SendRxInstruction(InstructionCode code, std::uint16_t parameter,
                             const RxHardwareConfig& record) override;
    Status SendTxInstruction(InstructionCode code, Bytes record) override;
    Status SendTxInstruction_VNA(InstructionCode, Bytes) override { return RC_NotSupported; }
    Status SendRxInstruction_MultiPackets(InstructionCode code, Bytes table) override;
    Status SendRxInstruction_MultiPackets96(InstructionCode code, Bytes table) override;
    Status DownloadData(Bytes frame) override;
    Status WriteSamples(Bytes) override { return RC_NotSupported; }

    Status Query(QueryRegister source, RegisterQueryReply& reply) override;
    Status QueryDeviceInfo(DeviceInfo& info) override;
    Status QueryBusInfo(BusInfo& info) override;

    Status PrepareStart() override;
    Status SetTransferSize(std::uint16_t kilobytes) override;
    Status SetRxTimeout(std::uint32_t milliseconds) override;
    Status SetTxTimeout(std::uint32_t milliseconds) override;

    Status ReadDataPacket(const PacketFormat& format, MutableBytes& buffer) override;

    // `settings` is an IPv4 address and mask in mode 0, and 16 address bytes in any other.
    Status SetIPAddr(std::int32_t mode, std::span<const std::uint32_t> settings);

    // The instrument does not answer these.
    Status RestartNetwork();
    Status Reboot();

    PacketRequests& Requests() { return requests_; }
    void ResetPacketRequests();
    std::uint64_t DroppedPackets() const { return dropped_packets_; }

private:
    // The flags that frames have had on this link. Nothing gives a frame's flag a value, so this serves only
    // to tell whether a 0 where an answer is owed could begin a frame instead.
    enum class FrameFlags {
        kNoneYet,
        kNonZeroOnly,
        kZeroSeen,
    };

    Deadline NewDeadline() const { return Deadline::clock::now() + timeout_; }

    Status Write(Bytes request, Deadline deadline);
    Status Read(MutableBytes data, Deadline deadline);
    Status Skip(std::size_t count, Deadline deadline);
    Status NoteOutcome(Status status);
    Status GiveUp();

    // The first leaves the answer in `reply_`; the second also returns the instrument's result.
    Status Exchange(Bytes request);
    Status Command(Bytes request);
    Status ReadReply(Deadline deadline);
    Status SetFrameAside(Deadline deadline);
    Status ReadFrameInReply(Deadline deadline);
    Status TakeWhatArrivedFirst(Deadline deadline);
    bool CouldBeAFrame(Bytes bytes) const;
    void NoteFrameFlag(std::uint8_t flag);

    Status TakeQueuedFrame(MutableBytes& buffer);
    Status ReceiveFrame(MutableBytes& buffer);
    Status ReadPacket(const EthFrameHead& head, std::size_t asked_bytes, Deadline deadline,
                      MutableBytes& buffer);

    std::unique_ptr<ByteLink> link_;
    std::chrono::milliseconds timeout_;
    Status lost_ = RC_Ok;  // why the link was given up
    bool silent_ = false;  // the latest wait for a packet was in vain

    EthRequest request_;
    EthStatusBlock reply_{};

    PacketRequests requests_;
    // The bytes of each packet, as the latest request for packets asked for them. Every frame ahead of an
    // answer carries that many, and a frame that a packet read takes counts no more.
    std::uint32_t asked_bytes_ = 0;
    FrameFlags frame_flags_ = FrameFlags::kNoneYet;
    FrameQueue queue_;
    std::uint64_t dropped_packets_ = 0;
};

// Null on other links.
inline EthBus* AsEthernet(const Bus& bus) {
    return dynamic_cast<EthBus*>(bus.transport.get());
}

}  // namespace vexo
