#include "core/bus/ethernet/eth_bus.hpp"

#include <gmock/gmock.h>

#include "simulator/packet.hpp"
#include "tests/harness/rig.hpp"
#include "tests/harness/scripted_link.hpp"
#include "vexo/device.h"

namespace vexo::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

constexpr std::uint32_t kReadBytes = 1024;

class EthBusTest : public testing::Test {
protected:
    EthBusTest() {
        auto link = std::make_unique<ScriptedLink>();
        link_ = link.get();
        bus_.transport = std::make_unique<EthBus>(std::move(link), std::chrono::seconds(10));
        bus_.format = {.packet_size = 512, .bytes_per_read = kReadBytes};
    }

    // Packets are told apart by their sample counter.
    static sim::Bytes Frame(std::uint64_t number, Status status = RC_Ok, std::uint32_t bytes = kReadBytes) {
        sim::Bytes frame(517);
        frame[0] = 1;
        sim::Put(frame, 1, status);
        sim::Put(frame, 105, bytes);
        sim::Append(frame, sim::EncodePacket({.padded_bytes = bytes, .sample_counter = number}, {}, {}));
        return frame;
    }

    void DeliverFrames(std::uint64_t first, std::uint64_t last) {
        for (std::uint64_t number = first; number <= last; ++number) link_->Deliver(Frame(number));
    }

    void Configure(OutputKind kind, std::uint32_t trigger_mode = 0, std::uint32_t packets = 0) {
        Bus_ResetPacketRequests(bus_);
        Bus_SetPacketRequests(bus_, trigger_mode, packets);
        link_->Deliver(sim::Bytes(8192));
        ASSERT_EQ(SendRxInstruction(bus_, InstructionCode::Device_StartRx, 0, {.output_kind = kind}), RC_Ok);
    }

    Status Query() {
        link_->Deliver(sim::Bytes(8192));
        DeviceState state;
        return Bus_QueryDeviceState(bus_, state);
    }

    // For each read, the packet's number or the failure.
    std::vector<std::int64_t> Read(int count) {
        std::vector<std::int64_t> results;
        for (Packet packet; count > 0; --count) {
            const Status status = Bus_ReadDataPacket(bus_, packet);
            results.push_back(status == RC_Ok ? std::int64_t(packet.info.sample_counter) : status);
        }
        return results;
    }

    std::vector<std::size_t> RequestSizes() const {
        std::vector<std::size_t> sizes;
        for (const auto& write : link_->Writes()) {
            if (write[0] == 13) sizes.push_back(write.size());
        }
        return sizes;
    }

    ScriptedLink* link_;
    Bus bus_;
};

TEST_F(EthBusTest, EachModeAsksForPacketsInItsOwnWay) {
    for (const auto& [kind, continuous] : {std::pair{OutputKind::kSpectrum, 0U},
                                           {OutputKind::kIqStream, 1U},
                                           {OutputKind::kPowerDetector, 0U}}) {
        Configure(kind, continuous, 4);
        DeliverFrames(1, 5);
        EXPECT_THAT(Read(5), ElementsAre(1, 2, 3, 4, 5));
    }
    EXPECT_THAT(RequestSizes(), ElementsAre(28, 32, 36, 36));
    EXPECT_THAT(
        link_->Writes().back(),
        ElementsAreArray({13, 0, 0,    0,    0,    4,    0,    0,    56,   0,    0, 0, 0, 2, 0, 0, 0, 2,
                          0,  0, 0x90, 0xEB, 0x90, 0xEB, 0x37, 0x81, 0x37, 0x81, 0, 0, 0, 0, 4, 0, 0, 0}));
}

TEST_F(EthBusTest, AQueryKeepsTheFramesOfAStreamAndDropsThoseOfASweep) {
    Configure(OutputKind::kIqStream, TriggerMode_Counted, 4);
    DeliverFrames(1, 3);
    EXPECT_THAT(Read(1), ElementsAre(1));
    ASSERT_EQ(Query(), RC_Ok);
    DeliverFrames(4, 6);
    EXPECT_THAT(Read(4), ElementsAre(2, 3, 4, 5));
    EXPECT_THAT(RequestSizes(), ElementsAre(36, 36));

    Configure(OutputKind::kSpectrum);
    DeliverFrames(7, 9);
    EXPECT_THAT(Read(1), ElementsAre(7));
    ASSERT_EQ(Query(), RC_Ok);
    DeliverFrames(10, 10);
    EXPECT_THAT(Read(1), ElementsAre(10));
}

TEST_F(EthBusTest, WaitingInVainForATriggerLeavesTheLinkAndTheRequestStanding) {
    Configure(OutputKind::kIqStream, TriggerMode_Counted, 2);
    EXPECT_THAT(Read(2), ElementsAre(RC_SocketTimeout, RC_SocketTimeout));
    EXPECT_EQ(Query(), RC_Ok);
    DeliverFrames(1, 2);
    EXPECT_THAT(Read(2), ElementsAre(1, 2));
    EXPECT_THAT(RequestSizes(), ElementsAre(36));
}

TEST_F(EthBusTest, FramesThatFailOrDoNotFitAreSteppedOver) {
    Configure(OutputKind::kSpectrum);
    for (const auto& frame : {Frame(1, -10), Frame(2, -1), Frame(3, RC_Ok, 20'000), Frame(4, 77)}) {
        link_->Deliver(frame);
    }
    EXPECT_THAT(Read(4), ElementsAre(RC_PacketTimeout, RC_Failed, RC_PacketMismatch, 4));
}

TEST_F(EthBusTest, AFrameCutShortEndsTheLink) {
    Configure(OutputKind::kSpectrum);
    link_->Deliver(Bytes(Frame(1)).first(600));
    EXPECT_THAT(Read(1), ElementsAre(RC_SocketTimeout));

    EXPECT_EQ(Query(), RC_SocketTimeout);
    EXPECT_EQ(link_->Writes().size(), 2U);
    EXPECT_EQ(Bus_Close(bus_), RC_SocketTimeout);
}

// A packet request is answered with frames alone.
TEST_F(EthBusTest, AnAnswerAmongFramesIsPassedOver) {
    Configure(OutputKind::kSpectrum);
    link_->Deliver(Frame(1));
    link_->Deliver(sim::Bytes(8192));
    link_->Deliver(Frame(2));
    EXPECT_THAT(Read(2), ElementsAre(1, 2));
    EXPECT_EQ(Query(), RC_Ok);
}

// The instrument answers one query twice, the second time with nothing, and later queries must still get
// their own answers.
TEST(EthBusOverTcp, AnAnswerThatNobodyAskedForIsNotTakenForTheNext) {
    OpenRig rig(Link::kEthernet);
    rig.Faults().AtTransfer(0, sim::Fault::kUnaskedAnswer);
    for (const std::int16_t temperature : std::initializer_list<std::int16_t>{2600, 2700, 2800}) {
        rig.Instrument().SetTemperature(temperature);
        DeviceState state{};
        ASSERT_EQ(Device_QueryDeviceState_Realtime(rig.Handle(), &state), RC_Ok);
        EXPECT_EQ(state.Temperature, temperature);
    }
}

// The host asks again only once the unasked answer is there, as a host that takes its time would.
TEST(EthBusOverTcp, AnAnswerThatNobodyAskedForIsNotTakenForTheNextEvenWhenItComesLate) {
    OpenRig rig(Link::kEthernet);
    rig.Faults().AtTransfer(0, sim::Fault::kLateUnaskedAnswer);
    for (const std::int16_t temperature : std::initializer_list<std::int16_t>{2600, 2700, 2800}) {
        rig.Instrument().SetTemperature(temperature);
        DeviceState state{};
        ASSERT_EQ(Device_QueryDeviceState_Realtime(rig.Handle(), &state), RC_Ok);
        EXPECT_EQ(state.Temperature, temperature);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (rig.Faults().UnaskedAnswersSent() == 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the unasked answer never went out";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

TEST(FrameQueue, MarksTheGapWhenItIsFull) {
    FrameQueue queue;
    const auto frame = [] { return EthDataFrame{.payload = sim::Bytes(FrameQueue::kMaxBytes / 2)}; };
    EXPECT_TRUE(queue.Push(frame()));
    EXPECT_TRUE(queue.Push(frame()));
    EXPECT_FALSE(queue.Push(frame()));
    EXPECT_FALSE(queue.Pop().payload.empty());
    EXPECT_TRUE(queue.Pop().payload.empty());
    EXPECT_TRUE(queue.Empty());
}

}  // namespace
}  // namespace vexo::test
