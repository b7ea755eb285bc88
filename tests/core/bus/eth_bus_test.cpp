#include "core/bus/ethernet/eth_bus.hpp"

#include <gmock/gmock.h>

#include <functional>

#include "simulator/packet.hpp"
#include "tests/harness/rig.hpp"
#include "tests/harness/scripted_link.hpp"
#include "tests/harness/stream_hosts.hpp"
#include "tests/receive/swp/sweep_host.hpp"
#include "vexo/device.h"

namespace vexo::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

constexpr std::uint32_t kReadBytes = 1024;

// A bus on a scripted link, with what a test of it needs.
struct ScriptedEthBus {
    ScriptedEthBus() {
        auto link = std::make_unique<ScriptedLink>();
        link_ = link.get();
        bus_.transport = std::make_unique<EthBus>(std::move(link), std::chrono::seconds(10));
        bus_.format = {.packet_size = 512, .bytes_per_read = kReadBytes};
    }

    // A frame's flag, its status and the byte count of its packet, without the packet.
    static sim::Bytes FrameHead(Status status, std::uint32_t bytes, std::uint8_t flag = 1) {
        sim::Bytes head(517);
        head[0] = flag;
        sim::Put(head, 1, status);
        sim::Put(head, 105, bytes);
        return head;
    }

    // Packets are told apart by their sample counter. Their samples are all 0xA5, since what a packet
    // carries is seldom 0.
    static sim::Bytes Frame(std::uint64_t number, Status status = RC_Ok, std::uint32_t bytes = kReadBytes,
                            std::uint8_t flag = 1) {
        sim::Bytes frame = FrameHead(status, bytes, flag);
        const sim::Bytes samples(bytes - std::min(bytes, kPacketOverheadBytes), 0xA5);
        sim::Append(
            frame,
            sim::EncodePacket({.payload = samples, .padded_bytes = bytes, .sample_counter = number}, {}, {}));
        return frame;
    }

    static sim::Bytes Frames(std::uint64_t first, std::uint64_t last, std::uint8_t flag = 1) {
        sim::Bytes frames;
        for (std::uint64_t number = first; number <= last; ++number) {
            sim::Append(frames, Frame(number, RC_Ok, kReadBytes, flag));
        }
        return frames;
    }

    void DeliverFrames(std::uint64_t first, std::uint64_t last, std::uint8_t flag = 1) {
        link_->Deliver(Frames(first, last, flag));
    }

    void Configure(OutputKind kind, std::uint32_t trigger_mode = 0, std::uint32_t packets = 0) {
        Bus_ResetPacketRequests(bus_);
        Bus_SetPacketRequests(bus_, trigger_mode, packets);
        link_->AnswerNextWrite(sim::Bytes(8192));
        ASSERT_EQ(SendRxInstruction(bus_, InstructionCode::Device_StartRx, 0, {.output_kind = kind}), RC_Ok);
    }

    Status Query() {
        link_->AnswerNextWrite(sim::Bytes(8192));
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

class EthBusTest : public testing::Test, public ScriptedEthBus {};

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

// A read that waits in vain, for a trigger say, counts as a read: the acquisition is asked for again when
// its count comes round, and the frames that come later are read.
TEST_F(EthBusTest, WaitingInVainLeavesTheLinkStandingAndCountsAsARead) {
    Configure(OutputKind::kIqStream, TriggerMode_Counted, 2);
    EXPECT_THAT(Read(2), ElementsAre(RC_SocketTimeout, RC_SocketTimeout));
    EXPECT_EQ(Query(), RC_Ok);
    DeliverFrames(1, 2);
    EXPECT_THAT(Read(2), ElementsAre(1, 2));
    EXPECT_THAT(RequestSizes(), ElementsAre(36, 36));
}

// A packet that never comes costs the read that waits for it, and the stream goes on.
TEST_F(EthBusTest, APacketThatNeverComesCostsOneRead) {
    for (const auto& [packets, lost] : {std::pair{4U, 1U}, {4U, 2U}, {4U, 4U}, {1U, 1U}}) {
        SCOPED_TRACE(testing::Message() << "packet " << lost << " of " << packets);
        Configure(OutputKind::kIqStream, TriggerMode_Counted, packets);
        // The gap is felt at the end of the acquisition.
        std::vector<std::int64_t> expected;
        for (std::uint32_t number = 1; number <= packets; ++number) {
            if (number == lost) continue;
            link_->Deliver(Frame(number));
            expected.push_back(number);
        }
        expected.push_back(RC_SocketTimeout);
        EXPECT_THAT(Read(static_cast<int>(packets)), ElementsAreArray(expected));

        const std::size_t requests = RequestSizes().size();
        DeliverFrames(11, 10 + packets);
        expected.clear();
        for (std::uint32_t number = 11; number <= 10 + packets; ++number) expected.push_back(number);
        EXPECT_THAT(Read(static_cast<int>(packets)), ElementsAreArray(expected));
        EXPECT_EQ(RequestSizes().size(), requests + 1);
    }
}

// A frame that reports a failure, or holds a packet that is damaged, costs its read alone.
TEST_F(EthBusTest, FramesThatFailOrHoldADamagedPacketAreSteppedOver) {
    Configure(OutputKind::kSpectrum);
    sim::Bytes damaged = Frame(3);
    sim::Put(damaged, 517, std::uint32_t{0});  // the packet's sync word
    for (const auto& frame : {Frame(1, -10), Frame(2, -1), damaged, Frame(4, 77), Frame(5, RC_Ok, 600)}) {
        link_->Deliver(frame);
    }
    EXPECT_THAT(Read(5), ElementsAre(RC_PacketTimeout, RC_Failed, RC_PacketMismatch, 4, 5));
    EXPECT_EQ(Query(), RC_Ok);
}

// A head that no instrument sends means that the link has lost its place in the stream, and whatever
// follows could be taken for a packet or an answer. Beside each, the head that is just within bounds.
TEST_F(EthBusTest, AHeadThatNoInstrumentSendsEndsTheLink) {
    const auto with_bytes = [](sim::Bytes head) {
        head.resize(head.size() + sim::Get<std::uint32_t>(head, 105));
        return head;
    };
    const struct {
        sim::Bytes truthful;
        sim::Bytes lying;
    } cases[] = {
        {with_bytes(FrameHead(RC_Ok, kReadBytes)), with_bytes(FrameHead(RC_Ok, kReadBytes + 1))},
        {with_bytes(FrameHead(RC_Ok, kPacketOverheadBytes)),
         with_bytes(FrameHead(RC_Ok, kPacketOverheadBytes - 1))},
        {with_bytes(FrameHead(77, kPacketOverheadBytes)), FrameHead(77, 0)},
        {with_bytes(FrameHead(RC_Failed, kReadBytes)), with_bytes(FrameHead(RC_Failed, kReadBytes + 1))},
        {FrameHead(RC_PacketTimeout, 0), with_bytes(FrameHead(RC_PacketTimeout, kReadBytes + 1))},
    };
    for (const auto& [truthful, lying] : cases) {
        for (const bool lies : {false, true}) {
            SCOPED_TRACE(lies);
            ScriptedEthBus fresh;
            fresh.Configure(OutputKind::kSpectrum);
            fresh.link_->Deliver(lies ? lying : truthful);
            fresh.DeliverFrames(2, 2);
            const std::vector<std::int64_t> read = fresh.Read(2);
            if (lies) {
                EXPECT_THAT(read, ElementsAre(RC_SocketTimeout, RC_SocketTimeout));
                const std::size_t writes = fresh.link_->Writes().size();
                EXPECT_EQ(fresh.Query(), RC_SocketTimeout);
                EXPECT_EQ(fresh.link_->Writes().size(), writes);
            } else {
                EXPECT_NE(read[0], RC_SocketTimeout);
                EXPECT_EQ(read[1], 2);
                EXPECT_EQ(fresh.Query(), RC_Ok);
            }
        }
    }
}

TEST_F(EthBusTest, AFrameCutShortEndsTheLink) {
    Configure(OutputKind::kSpectrum);
    link_->Deliver(Bytes(Frame(1)).first(600));
    EXPECT_THAT(Read(1), ElementsAre(RC_SocketTimeout));

    EXPECT_EQ(Query(), RC_SocketTimeout);
    EXPECT_EQ(link_->Writes().size(), 2U);
    EXPECT_EQ(Bus_Close(bus_), RC_SocketTimeout);
}

// Nothing gives the flag before a frame of packets a value, so an instrument may send 0 there, as before an
// answer, or anything else.
constexpr std::uint8_t kFrameFlags[] = {0, 1, 0x5A, 0xFF};
constexpr std::uint8_t kNonZeroFrameFlags[] = {1, 0x5A, 0xFF};

TEST_F(EthBusTest, FramesAreTakenWhateverTheirFlag) {
    for (const std::uint8_t flag : kFrameFlags) {
        SCOPED_TRACE(int{flag});
        Configure(OutputKind::kSpectrum);
        sim::Bytes damaged = Frame(7, RC_Ok, kReadBytes, flag);  // a packet of the size asked for
        sim::Put(damaged, 517, std::uint32_t{0});
        for (const auto& frame :
             {Frame(1, RC_Ok, kReadBytes, flag), Frame(2, RC_PacketTimeout, kReadBytes, flag),
              FrameHead(RC_PacketTimeout, 0, flag), Frame(4, RC_Failed, kReadBytes, flag),
              Frame(5, RC_Ok, 600, flag), Frame(6, RC_Ok, kReadBytes, flag), damaged,
              Frame(8, RC_Ok, kReadBytes, flag)}) {
            link_->Deliver(frame);
        }
        EXPECT_THAT(Read(8), ElementsAre(1, RC_PacketTimeout, RC_PacketTimeout, RC_Failed, 5, 6,
                                         RC_PacketMismatch, 8));
        EXPECT_EQ(Query(), RC_Ok);

        // A counted stream, of which one acquisition is read whole before a query.
        Configure(OutputKind::kIqStream, TriggerMode_Counted, 2);
        DeliverFrames(11, 12, flag);
        EXPECT_THAT(Read(2), ElementsAre(11, 12));
        EXPECT_EQ(Query(), RC_Ok);
        DeliverFrames(13, 14, flag);
        EXPECT_THAT(Read(2), ElementsAre(13, 14));
    }
}

// Inside an answer, a flag other than 0 stands before a frame: a stream's frames that come ahead of an
// answer are kept, and the answer is still its request's.
TEST_F(EthBusTest, AStreamsFramesAheadOfAnAnswerAreKept) {
    for (const std::uint8_t flag : kNonZeroFrameFlags) {
        SCOPED_TRACE(int{flag});
        Configure(OutputKind::kIqStream, TriggerMode_Counted, 4);
        DeliverFrames(11, 13, flag);
        EXPECT_THAT(Read(1), ElementsAre(11));
        EXPECT_EQ(Query(), RC_Ok);
        DeliverFrames(14, 16, flag);
        EXPECT_THAT(Read(4), ElementsAre(12, 13, 14, 15));
    }
}

// Where frames have a flag of 0, one that comes ahead of an answer cannot be told from the answer. The
// link gives up rather than take either for the other, whether the frame is there before the query goes out
// or comes after it.
TEST_F(EthBusTest, AFrameOfAFlagOf0AheadOfAnAnswerEndsTheLink) {
    // A packet's frames, or the frame of an instrument that had nothing to send in time.
    sim::Bytes timed_out = FrameHead(RC_PacketTimeout, kReadBytes, 0);
    timed_out.resize(timed_out.size() + kReadBytes);
    const std::pair<bool, sim::Bytes> cases[] = {
        {false, Frames(12, 13, 0)}, {true, Frames(12, 13, 0)}, {false, timed_out}};
    for (const auto& [arrived_first, ahead] : cases) {
        SCOPED_TRACE(arrived_first);
        ScriptedEthBus fresh;
        if (arrived_first) fresh.link_->ReportArrivals();
        fresh.Configure(OutputKind::kIqStream, TriggerMode_Counted, 4);
        fresh.link_->AnswerNextWrite(Frame(11, RC_Ok, kReadBytes, 0));
        fresh.link_->AnswerNextWrite(ahead);
        EXPECT_THAT(fresh.Read(1), ElementsAre(11));
        const std::size_t writes = fresh.link_->Writes().size();
        EXPECT_EQ(fresh.Query(), RC_SocketTimeout);
        EXPECT_EQ(fresh.link_->Writes().size(), writes + (arrived_first ? 0 : 1));
        EXPECT_THAT(fresh.Read(1), ElementsAre(RC_SocketTimeout));
        EXPECT_EQ(fresh.Query(), RC_SocketTimeout);
    }
}

// What the link does with each thing that can arrive, and where: one row of byte streams for each case. A
// row asks for packets in one way, then makes its calls in order. Before each call, `arrived` is there; once
// the call's request has gone out, `answer` follows it.
namespace link_table {

// What a call returns besides a packet's number, an answer's tag or a failure code.
constexpr std::int64_t kLost = -1000;          // RC_SocketTimeout, and so does every later call, unwritten
constexpr std::int64_t kWaitedInVain = -1001;  // RC_SocketTimeout from waiting, and the link stands

enum class Asking { kNothing, kSweep, kCounted1, kCounted3, kCounted4, kContinuous };

struct Call {
    bool query = false;               // a query of a register, or else a packet read
    std::optional<Asking> configure;  // or else a configuration that asks for packets in this way
    sim::Bytes arrived;
    sim::Bytes answer;
    std::int64_t returns = 0;  // a read: the packet's number, or the failure; a query: its answer's tag
};

struct Row {
    std::string name;
    Asking asking;
    std::vector<Call> calls;
};

sim::Bytes Joined(std::initializer_list<sim::Bytes> parts) {
    sim::Bytes joined;
    for (const sim::Bytes& part : parts) sim::Append(joined, part);
    return joined;
}

using Bus = ScriptedEthBus;

sim::Bytes Frames(std::uint64_t first, std::uint64_t last, std::uint8_t flag = 1) {
    return Bus::Frames(first, last, flag);
}

sim::Bytes Frame(std::uint64_t number, std::uint8_t flag = 1) {
    return Bus::Frame(number, RC_Ok, kReadBytes, flag);
}

// A frame of a packet shorter than the one asked for, as the last of a counted acquisition can be.
sim::Bytes ShortFrame(std::uint64_t number, std::uint8_t flag) {
    return Bus::Frame(number, RC_Ok, 600, flag);
}

// Inside an answer a frame carries a whole read, whatever its head counts.
sim::Bytes Whole(sim::Bytes frame) {
    frame.resize(kFlagStatusAndHeaderBytes + kReadBytes);
    return frame;
}

sim::Bytes AnswerLong(sim::Bytes bytes) {
    bytes.resize(8192);
    return bytes;
}

sim::Bytes Damaged(sim::Bytes frame) {
    sim::Put(frame, kFlagStatusAndHeaderBytes, std::uint32_t{0});  // the packet's sync word
    return frame;
}

// An answer to a query, padded with `padding` from the status on, as an instrument that builds its answer
// over the buffer of its last frame does. Its first byte of data is its tag.
sim::Bytes Answer(std::uint8_t tag, const sim::Bytes& padding = {}) {
    sim::Bytes answer(8192);
    std::copy_n(padding.begin(), std::min(padding.size(), answer.size()), answer.begin());
    answer[0] = 0;
    sim::Put(answer, 1, RC_Ok);
    answer[5] = tag;
    return answer;
}

sim::Bytes Refusal() {
    sim::Bytes refusal(8192);
    sim::Put(refusal, 1, RC_Failed);
    return refusal;
}

// The padding of an answer that holds the count of a packet and its sync word where a frame has them.
sim::Bytes PaddingThatCounts(std::uint32_t bytes) {
    sim::Bytes padding = Bus::FrameHead(RC_Ok, bytes, 0);
    padding.resize(kFlagStatusAndHeaderBytes + 4);
    sim::Put(padding, kFlagStatusAndHeaderBytes, kHeaderSync);
    return padding;
}

sim::Bytes Cut(sim::Bytes bytes, std::size_t count) {
    bytes.resize(count);
    return bytes;
}

Call Read(std::int64_t returns, sim::Bytes arrived = {}, sim::Bytes answer = {}) {
    return {.arrived = std::move(arrived), .answer = std::move(answer), .returns = returns};
}

Call Query(std::int64_t returns, sim::Bytes answer, sim::Bytes arrived = {}) {
    return {.query = true, .arrived = std::move(arrived), .answer = std::move(answer), .returns = returns};
}

Call Configure(Asking asking) {
    return {.configure = asking};
}

constexpr std::int64_t kTag = 0x2A;

std::vector<Row> Rows() {
    const sim::Bytes zeros = Answer(0);  // an answer that nobody asked for, of nothing but zeros
    return {
        // A packet read takes every head that the test takes, whatever its flag.
        {"a read takes frames of any flag, and a flag that changes from frame to frame",
         Asking::kSweep,
         {Read(1, Frame(1, 254)), Read(2, Frame(2, 255)), Read(3, Frame(3, 0)), Read(4, Frame(4, 1)),
          Read(5, Bus::Frame(5, RC_Ok, kPacketOverheadBytes, 0)),
          Read(RC_PacketTimeout, Bus::FrameHead(-10, 0, 0)),
          Read(RC_Failed, Bus::Frame(7, RC_Failed, kReadBytes, 0x5A)), Read(8, Frame(8, 0xFF)),
          Query(kTag, Answer(kTag))}},
        {"a read takes the frames of an instrument that marks the last of each acquisition with 0",
         Asking::kCounted3,
         {Read(1, {}, Joined({Frame(1), Frame(2), Frame(3, 0)})), Read(2), Read(3),
          Read(4, {}, Joined({Frame(4), Frame(5), ShortFrame(6, 0)})), Read(5), Read(6),
          Query(kTag, Answer(kTag, Cut(ShortFrame(6, 0), 8192))), Read(7, {}, Frames(7, 9)), Read(8),
          Read(9)}},
        {"a read takes the frames of an instrument that numbers them in their flag",
         Asking::kContinuous,
         {Read(1, {}, Joined({Frame(1, 254), Frame(2, 255), Frame(3, 0), Frame(4, 1)})), Read(2), Read(3),
          Read(4), Query(kTag, Answer(kTag)), Read(5, Frame(5, 2))}},
        {"a damaged packet costs its read alone, whatever its flag",
         Asking::kSweep,
         {Read(RC_PacketMismatch, Damaged(Frame(1, 1))), Read(RC_PacketMismatch, Damaged(Frame(2, 0))),
          Read(3, Frame(3, 0)), Query(kTag, Answer(kTag))}},

        // A 0 before what no head counts begins an answer that nobody asked for, whatever the frames' flags.
        {"a read passes over an unasked answer that counts nothing, among frames of another flag",
         Asking::kSweep,
         {Read(1, Joined({Frame(1), zeros, Frame(2)})), Read(2), Query(kTag, Answer(kTag))}},
        {"a read passes over an unasked answer that counts nothing, among frames of 0",
         Asking::kSweep,
         {Read(1, Joined({Frame(1, 0), zeros, Frame(2, 0)})), Read(2), Query(kTag, Answer(kTag))}},
        {"a read passes over an unasked answer that counts less than a packet",
         Asking::kContinuous,
         {Read(1, {},
               Joined({Frame(1, 0), Answer(7, Bus::FrameHead(RC_Ok, kPacketOverheadBytes - 1, 0)),
                       Frame(2, 0x5A)})),
          Read(2)}},
        {"a read passes over an unasked answer that counts more than was asked for",
         Asking::kCounted4,
         {Read(1, {}, Joined({Frame(1, 0), Answer(7, PaddingThatCounts(kReadBytes + 1)), Frame(2, 0)})),
          Read(2)}},
        {"a read passes over an unasked answer that is already there when packets are asked for",
         Asking::kCounted1,
         {Read(1, {}, Frame(1)), Read(2, zeros, Frame(2)), Query(kTag, Answer(kTag))}},

        // Any other head that the test refuses: the link has lost its place. Each stands where an answer
        // would, and a frame follows where one would follow the answer.
        {"a head of another flag that counts nothing ends the link",
         Asking::kSweep,
         {Read(kLost, Joined({AnswerLong(Bus::FrameHead(RC_Ok, 0, 1)), Frame(2)}))}},
        {"a head of another flag that counts less than a packet ends the link",
         Asking::kSweep,
         {Read(kLost,
               Joined({AnswerLong(Bus::FrameHead(RC_Ok, kPacketOverheadBytes - 1, 0x5A)), Frame(2)}))}},
        {"a head of another flag that counts more than was asked for ends the link",
         Asking::kContinuous,
         {Read(kLost, {}, Joined({AnswerLong(Bus::Frame(1, RC_Ok, kReadBytes + 1, 1)), Frame(2)}))}},
        {"a failure of another flag that counts more than was asked for ends the link",
         Asking::kSweep,
         {Read(kLost, Joined({AnswerLong(Bus::Frame(1, RC_Failed, kReadBytes + 1, 0xFF)), Frame(2)}))}},
        {"an unasked refusal is a failure, and what follows it is never a packet",
         Asking::kSweep,
         {Read(1, Joined({Frame(1), Refusal(), Frame(2), Frame(3)})), Read(RC_Failed), Read(kLost)}},

        // Inside an answer, a flag other than 0 stands before a frame, which the test must take.
        {"a stream's frames inside an answer are kept, whatever their flags and counts",
         Asking::kCounted4,
         {Read(1, {}, Frame(1)),
          Query(kTag, Joined({Frame(2, 0x5A), Whole(Bus::FrameHead(RC_Failed, 0, 0xFF)),
                              Whole(ShortFrame(4, 1)), Answer(kTag)})),
          Read(2), Read(RC_Failed), Read(4), Read(5, Frame(5)), Read(6, Frame(6))}},
        {"a sweep's frames inside an answer are dropped",
         Asking::kSweep,
         {Read(1, Frame(1)), Query(kTag, Joined({Frame(2, 7), Answer(kTag)})), Read(3, Frame(3))}},
        {"a frame inside an answer before any packet was asked for ends the link",
         Asking::kNothing,
         {Query(kLost, Joined({Frame(1), Answer(kTag)}))}},
        {"a failure inside an answer before any packet was asked for ends the link",
         Asking::kNothing,
         {Query(kLost, Joined({Bus::FrameHead(RC_PacketTimeout, 0, 1), Answer(kTag)}))}},
        {"a frame inside an answer that counts nothing ends the link",
         Asking::kContinuous,
         {Read(1, {}, Frame(1)), Query(kLost, Joined({Whole(Bus::FrameHead(RC_Ok, 0, 1)), Answer(kTag)}))}},
        {"a frame inside an answer that counts more than was asked for ends the link",
         Asking::kContinuous,
         {Read(1, {}, Frame(1)),
          Query(kLost, Joined({Whole(Bus::FrameHead(RC_Ok, kReadBytes + 1, 1)), Answer(kTag)}))}},
        {"a frame inside an answer whose packet does not begin as packets do ends the link",
         Asking::kContinuous,
         {Read(1, {}, Frame(1)), Query(kLost, Joined({Damaged(Frame(2)), Answer(kTag)}))}},
        {"an answer cut short among a stream's frames is followed by no packet",
         Asking::kContinuous,
         {Read(1, {}, Frame(1)), Query(kTag, Joined({Cut(Answer(kTag), 105), Frames(2, 13)})), Read(kLost)}},
        {"a longer answer cut short among a stream's frames is followed by no packet",
         Asking::kContinuous,
         {Read(1, {}, Frame(1)), Query(kTag, Joined({Cut(Answer(kTag), 1000), Frames(2, 13)})), Read(kLost)}},

        // Inside an answer, a 0 stands before the status block: the answer, unless it could be a frame.
        {"after an acquisition read whole, an answer over the last frame is the answer",
         Asking::kCounted3,
         {Read(1, {}, Frames(1, 3, 0)), Read(2), Read(3), Query(kTag, Answer(kTag, Frame(3, 0))),
          Read(4, {}, Frames(4, 6, 0)), Read(5), Read(6)}},
        {"a configuration leaves a sweep's frames free to come, until packets are asked for anew",
         Asking::kSweep,
         {Read(1, Frame(1, 0)), Configure(Asking::kCounted1), Query(kLost, Answer(kTag, Frame(1, 0)))}},
        {"once the next mode's acquisition is read whole, nothing more of the sweep comes",
         Asking::kSweep,
         {Read(1, Frame(1, 0)), Configure(Asking::kCounted1), Read(2, {}, Frame(2, 0)),
          Query(kTag, Answer(kTag, Frame(2, 0)))}},
        {"before any packet was asked for, an answer over a frame is the answer",
         Asking::kNothing,
         {Query(kTag, Answer(kTag, Frame(1, 0)))}},
        {"where every frame had another flag, an answer over the last frame is the answer",
         Asking::kContinuous,
         {Read(1, {}, Frame(1, 0x5A)), Query(kTag, Answer(kTag, Frame(1, 0x5A))), Read(2, Frame(2, 0x5A))}},
        {"where every frame of a sweep had another flag, an answer over a frame of 0 is the answer",
         Asking::kSweep,
         {Read(1, Frame(1, 0xFF)), Query(kTag, Answer(kTag, Frame(1, 0))), Read(2, Frame(2, 0xFF))}},
        {"a short last frame of 0 that comes after a query is out ends the link",
         Asking::kCounted3,
         {Read(1, {}, Frames(1, 2, 0)), Read(2), Query(kLost, Joined({ShortFrame(3, 0), Answer(kTag)}))}},
        {"a short last frame of 0 that was there when its read gave up ends the link at the next query",
         Asking::kCounted3,
         {Read(1, {}, Frames(1, 2, 0)), Read(2), Read(kWaitedInVain),
          Query(kLost, Answer(kTag), ShortFrame(3, 0))}},
        {"a short last frame of 0 that comes after its read gave up ends the link",
         Asking::kCounted3,
         {Read(1, {}, Frames(1, 2, 0)), Read(2), Read(kWaitedInVain),
          Query(kLost, Joined({ShortFrame(3, 0), Answer(kTag)}))}},
        {"before any frame, an answer over a frame of the size asked for ends the link",
         Asking::kCounted1,
         {Read(kWaitedInVain), Query(kLost, Answer(kTag, Frame(7, 0)))}},
        {"after a frame of 0 among others, an answer over a frame ends the link",
         Asking::kContinuous,
         {Read(1, {}, Joined({Frame(1, 255), Frame(2, 0), Frame(3, 1)})), Read(2), Read(3),
          Query(kLost, Answer(kTag, Frame(3, 1)))}},
        {"among frames of 0, a refusal ends the link",
         Asking::kContinuous,
         {Read(1, {}, Frame(1, 0)), Query(kLost, Refusal())}},
        {"among frames of 0, an answer whose padding counts more than was asked for is the answer",
         Asking::kCounted4,
         {Read(1, {}, Frame(1, 0)), Query(kTag, Answer(kTag, PaddingThatCounts(kReadBytes + 1))),
          Read(2, Frame(2, 0))}},
        {"among frames of 0, an answer that counts less than a packet is the answer",
         Asking::kContinuous,
         {Read(1, {}, Frame(1, 0)), Query(kTag, Answer(kTag, PaddingThatCounts(kPacketOverheadBytes - 1))),
          Read(2, Frame(2, 0))}},
        {"where the only frames came inside an answer, an answer over one of another flag is the answer",
         Asking::kCounted4,
         {Read(kWaitedInVain), Query(kTag, Joined({Frame(1, 0x5A), Answer(kTag, Frame(1, 0x5A))})), Read(1)}},
        {"where the only frames came before a query, an answer over one of another flag is the answer",
         Asking::kCounted4,
         {Read(kWaitedInVain), Query(kTag, Answer(kTag, Frame(1, 0xFF)), Frame(1, 0xFF)), Read(1)}},
        {"once the next acquisition after a read that gave up is read whole, an answer over a frame is the "
         "answer",
         Asking::kCounted1,
         {Read(kWaitedInVain), Read(1, Frame(1, 0)), Query(kTag, Answer(kTag, Frame(1, 0)))}},
        {"before any frame, an answer padded with zeros is the answer",
         Asking::kCounted1,
         {Read(kWaitedInVain), Query(kTag, Answer(kTag)), Read(1, Frame(1, 0))}},

        // What is there before a command goes out.
        {"an unasked answer there before a query is passed over where every frame had another flag",
         Asking::kContinuous,
         {Read(1, {}, Frame(1)), Query(kTag, Answer(kTag), Answer(7, Frame(1))), Read(2, Frame(2))}},
        {"an unasked answer there before a query is passed over once an acquisition is read whole",
         Asking::kCounted3,
         {Read(1, {}, Frames(1, 3, 0)), Read(2), Read(3), Query(kTag, Answer(kTag), Answer(7, Frame(3, 0))),
          Read(4, {}, Frame(4, 0))}},
        {"an unasked answer that counts nothing is passed over among frames of 0",
         Asking::kContinuous,
         {Read(1, {}, Frame(1, 0)), Query(kTag, Answer(kTag), zeros), Read(2, Frame(2, 0))}},
        {"a frame of another flag there before a query is kept for the next read",
         Asking::kCounted4,
         {Read(1, {}, Frame(1, 0x5A)), Query(kTag, Answer(kTag), Frame(2, 0x5A)), Read(2)}},
        {"a frame and then an unasked answer there before a query: the frame is kept, the answer passed over",
         Asking::kCounted4,
         {Read(1, {}, Frame(1, 0x5A)),
          Query(kTag, Answer(kTag), Joined({Frame(2, 0x5A), Answer(7, Frame(2))})), Read(2)}},
        {"a head of another flag that the test refuses there before a query ends the link, and it is not "
         "sent",
         Asking::kContinuous,
         {Read(1, {}, Frame(1)), Query(kLost, Answer(kTag), Whole(Bus::FrameHead(RC_Ok, 0, 1)))}},
        {"a frame of 0 there before a query ends the link, and the query is not sent",
         Asking::kCounted4,
         {Read(1, {}, Frame(1, 0)), Query(kLost, Answer(kTag), Frame(2, 0))}},
        {"what could be an answer or a frame of 0 there before a query ends the link",
         Asking::kCounted4,
         {Read(1, {}, Frame(1, 0)), Query(kLost, Answer(kTag), AnswerLong(Frame(2, 0)))}},
        {"a failure of 0 there before a query ends the link",
         Asking::kContinuous,
         {Read(1, {}, Frame(1, 0)), Query(kLost, Answer(kTag), Bus::FrameHead(RC_PacketTimeout, 0, 0))}},
    };
}

// How a row asks for packets.
void Ask(Bus& bus, Asking asking) {
    switch (asking) {
        case Asking::kNothing: return;
        case Asking::kSweep: return bus.Configure(OutputKind::kSpectrum);
        case Asking::kCounted1: return bus.Configure(OutputKind::kIqStream, TriggerMode_Counted, 1);
        case Asking::kCounted3: return bus.Configure(OutputKind::kIqStream, TriggerMode_Counted, 3);
        case Asking::kCounted4: return bus.Configure(OutputKind::kPowerDetector, TriggerMode_Counted, 4);
        case Asking::kContinuous: return bus.Configure(OutputKind::kIqStream, TriggerMode_Continuous, 1);
    }
}

std::int64_t Make(Bus& bus, const Call& call) {
    if (call.configure) {
        Ask(bus, *call.configure);
        return RC_Ok;
    }
    bus.link_->Deliver(call.arrived);
    bus.link_->AnswerNextWrite(call.answer);
    if (call.query) {
        RegisterQueryReply reply{};
        const Status status = Bus_Query(bus.bus_, {.number = 5, .words = 1}, reply);
        return status == RC_Ok ? reply[0] : status;
    }
    return bus.Read(1)[0];
}

}  // namespace link_table

TEST(EthBusTable, EachThingThatArrivesIsReadAsTheTableSays) {
    using namespace link_table;
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        Bus bus;
        bus.link_->ReportArrivals();
        Ask(bus, row.asking);
        for (std::size_t number = 0; number < row.calls.size(); ++number) {
            SCOPED_TRACE(testing::Message() << "call " << number);
            const Call& call = row.calls[number];
            const std::size_t writes = bus.link_->Writes().size();
            const std::int64_t returned = Make(bus, call);
            if (call.returns == kWaitedInVain) {
                EXPECT_EQ(returned, RC_SocketTimeout);
            } else if (call.returns != kLost) {
                EXPECT_EQ(returned, call.returns);
            } else {
                EXPECT_EQ(returned, RC_SocketTimeout);
                // Nothing is sent once the link has been given up, nor by a query that finds it so.
                const std::size_t writes_then = bus.link_->Writes().size();
                EXPECT_THAT(bus.Read(1), ElementsAre(RC_SocketTimeout));
                EXPECT_EQ(Make(bus, Query(0, Answer(kTag))), RC_SocketTimeout);
                EXPECT_EQ(bus.link_->Writes().size(), writes_then);
                if (call.query && !call.arrived.empty()) {
                    EXPECT_EQ(writes_then, writes);
                }
            }
        }
    }
}

// An answer's status block holds whatever the instrument left in its buffer: here the head and packet of
// the frame before it, of the size asked for. Inside an answer, it is still the answer.
TEST_F(EthBusTest, AnAnswerThatHoldsAFrameIsTheAnswer) {
    sim::Bytes answer = Frame(9);
    answer.resize(8192);
    answer[0] = 0;
    sim::Put(answer, 1, RC_Ok);
    sim::Put(answer, 5, std::uint8_t{0x2A});
    for (const std::uint8_t flag : kNonZeroFrameFlags) {
        SCOPED_TRACE(int{flag});
        for (const auto& [kind, trigger_mode] : {std::pair{OutputKind::kSpectrum, 0U},
                                                 {OutputKind::kIqStream, TriggerMode_Counted},
                                                 {OutputKind::kIqStream, TriggerMode_Continuous}}) {
            Configure(kind, trigger_mode, 2);
            DeliverFrames(1, 1, flag);
            EXPECT_THAT(Read(1), ElementsAre(1));
            link_->Deliver(answer);
            RegisterQueryReply reply{};
            ASSERT_EQ(Bus_Query(bus_, {.number = 5, .words = 1}, reply), RC_Ok);
            EXPECT_EQ(reply[0], 0x2A);
            DeliverFrames(2, 2, flag);
            EXPECT_THAT(Read(1), ElementsAre(2));
        }
    }
}

// Inside an answer a frame carries a whole read, so a status block that looks like the head of a shorter
// packet is the answer, as is a refusal, even where frames have a flag of 0.
TEST_F(EthBusTest, AnAnswerIsNotTakenForAFrameOfAFlagOf0) {
    Configure(OutputKind::kIqStream, TriggerMode_Counted, 1);
    DeliverFrames(1, 1, 0);
    EXPECT_THAT(Read(1), ElementsAre(1));

    sim::Bytes answer(8192);
    sim::Put(answer, 105, kReadBytes - 4);
    sim::Put(answer, 517, kHeaderSync);
    sim::Put(answer, 5, std::uint8_t{0x2A});
    link_->Deliver(answer);
    RegisterQueryReply reply{};
    ASSERT_EQ(Bus_Query(bus_, {.number = 5, .words = 1}, reply), RC_Ok);
    EXPECT_EQ(reply[0], 0x2A);

    sim::Bytes refusal(8192);
    sim::Put(refusal, 1, RC_Failed);
    link_->Deliver(refusal);
    EXPECT_EQ(SendRxInstruction(bus_, InstructionCode::Device_RxBusTriggerStart), RC_BusTransferFailed);
    EXPECT_EQ(Query(), RC_Ok);
}

// Frames come only once packets have been asked for, so one that comes before is out of place.
TEST_F(EthBusTest, AFrameBeforeAnyPacketWasAskedForEndsTheLink) {
    link_->AnswerNextWrite(Frame(1));
    EXPECT_EQ(Query(), RC_SocketTimeout);
    EXPECT_EQ(Query(), RC_SocketTimeout);
    EXPECT_EQ(link_->Writes().size(), 1U);
}

// A counted read that waits in vain is counted, and the packet that it waited for may come after all. Here
// that packet, the short last one of its acquisition, is already there when the next request goes out: it
// is read, and so is the next acquisition.
TEST_F(EthBusTest, ALatePacketOfAFlagOf0ThatIsThereBeforeTheNextRequestIsRead) {
    link_->ReportArrivals();
    Configure(OutputKind::kIqStream, TriggerMode_Counted, 2);
    link_->AnswerNextWrite(Frame(1, RC_Ok, kReadBytes, 0));
    EXPECT_THAT(Read(2), ElementsAre(1, RC_SocketTimeout));
    link_->Deliver(Frame(2, RC_Ok, 600, 0));
    link_->AnswerNextWrite(Frames(3, 4, 0));
    EXPECT_THAT(Read(3), ElementsAre(2, 3, 4));
    EXPECT_THAT(RequestSizes(), ElementsAre(36, 36, 36));
}

// Three queries of the device's state, each of which must get its own answer; `after_each` runs after each.
void ExpectEachQueryToGetItsOwnAnswer(Rig& rig, const std::function<void()>& after_each) {
    for (const std::int16_t temperature : std::initializer_list<std::int16_t>{2600, 2700, 2800}) {
        SCOPED_TRACE(temperature);
        rig.Instrument().SetTemperature(temperature);
        DeviceState state{};
        ASSERT_EQ(Device_QueryDeviceState_Realtime(rig.Handle(), &state), RC_Ok);
        EXPECT_EQ(state.Temperature, temperature);
        after_each();
    }
}

// The instrument answers one query twice, the second time with nothing, and later queries must still get
// their own answers.
TEST(EthBusOverTcp, AnAnswerThatNobodyAskedForIsNotTakenForTheNext) {
    OpenRig rig(Link::kEthernet);
    rig.Faults().AtTransfer(0, sim::Fault::kUnaskedAnswer);
    ExpectEachQueryToGetItsOwnAnswer(rig, [] {});
}

// The host asks again only once the unasked answer is there, as a host that takes its time would.
TEST(EthBusOverTcp, AnAnswerThatNobodyAskedForIsNotTakenForTheNextEvenWhenItComesLate) {
    OpenRig rig(Link::kEthernet);
    rig.Faults().AtTransfer(0, sim::Fault::kLateUnaskedAnswer);
    ExpectEachQueryToGetItsOwnAnswer(rig, [&] {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (rig.Faults().UnaskedAnswersSent() == 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the unasked answer never went out";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

// Counted acquisitions of several packets, of which the first loses its first packet and the second its
// last. Each costs one read that waits in vain, and the later acquisitions are read whole.
// Acquisitions of several packets each, where counted.
template <typename M>
void AskForSeveralPackets(M& mode, TriggerMode trigger_mode) {
    mode.profile.TriggerMode = trigger_mode;
    if constexpr (std::is_same_v<M, Rta>) {
        mode.profile.FrameTime = 0.01;
    } else {
        mode.profile.SampleCount = 80'000;
    }
}

template <typename M>
void ExpectAStreamToGoOnAfterLostPackets() {
    OpenRig rig(Link::kEthernet, kDefaultModel, {.connect_timeout_ms = 1000});
    M mode(rig);
    AskForSeveralPackets(mode, TriggerMode_Counted);
    ASSERT_EQ(mode.Configure(), RC_Ok);
    const std::uint64_t packets = mode.Packets();
    ASSERT_GT(packets, 2U);
    rig.Faults().AtPacket(0, sim::Fault::kLose);
    rig.Faults().AtPacket(2 * packets - 1, sim::Fault::kLose);

    for (int acquisition = 0; acquisition < 4; ++acquisition) {
        SCOPED_TRACE(acquisition);
        std::vector<std::int32_t> codes;
        for (std::uint64_t read = 0; read < packets; ++read) codes.push_back(mode.Read());
        std::vector<std::int32_t> expected(packets, RC_Ok);
        if (acquisition < 2) expected.back() = RC_SocketTimeout;
        EXPECT_THAT(codes, ElementsAreArray(expected));
    }
}

TEST(EthBusOverTcp, AnIqStreamGoesOnAfterLostPackets) {
    ExpectAStreamToGoOnAfterLostPackets<Iqs>();
}

TEST(EthBusOverTcp, APowerDetectorStreamGoesOnAfterLostPackets) {
    ExpectAStreamToGoOnAfterLostPackets<Det>();
}

TEST(EthBusOverTcp, ARealTimeSpectrumGoesOnAfterLostPackets) {
    ExpectAStreamToGoOnAfterLostPackets<Rta>();
}

// Counted acquisitions of several packets, and then a stream without end. Where frames may come ahead of
// an answer, a query comes between reads, and the stream is stopped in the middle of an acquisition;
// otherwise a query comes only once an acquisition has been read whole, and so does the stop.
template <typename M>
void ExpectEveryReadOfAStream(Rig& rig, bool query_while_packets_come) {
    for (const TriggerMode trigger_mode : {TriggerMode_Counted, TriggerMode_Continuous}) {
        SCOPED_TRACE(trigger_mode);
        M mode(rig);
        AskForSeveralPackets(mode, trigger_mode);
        ASSERT_EQ(mode.Configure(), RC_Ok);
        ASSERT_EQ(mode.Packets() > 1, trigger_mode == TriggerMode_Counted);
        const std::uint64_t query_after = query_while_packets_come ? 1 : mode.Packets() - 1;
        const std::uint64_t reads = 2 * mode.Packets() + (query_while_packets_come ? 2 : 0);
        for (std::uint64_t read = 0; read < reads; ++read) {
            ASSERT_EQ(mode.Read(), RC_Ok) << read;
            DeviceState state;
            if (read == query_after && (query_while_packets_come || trigger_mode == TriggerMode_Counted)) {
                ASSERT_EQ(Device_QueryDeviceState_Realtime(mode.device, &state), RC_Ok);
            }
        }
    }
}

class EthBusWithFrameFlag : public testing::TestWithParam<std::uint8_t> {
protected:
    RigOptions Options() const { return {.tcp = {.frame_flag = GetParam()}}; }

    // Where frames have a flag of 0, one that comes ahead of an answer cannot be told from the answer, and
    // a sweep or a stream without end sends them until it is stopped.
    bool FramesMayComeAheadOfAnAnswer() const { return GetParam() != 0; }
};

TEST_P(EthBusWithFrameFlag, SweepsAndStreams) {
    constexpr double kToneHz = 2.0123e9;
    constexpr double kToneDbm = -23;
    {
        SweepHost host(Link::kEthernet, kDefaultModel, Options());
        host.rig.PlayTone(kToneHz, kToneDbm);
        host.MeasurePeaks(1.9e9, 2.1e9, 200e3, FFTStrategy_Instrument);
        ASSERT_EQ(host.Configure(), RC_Ok);
        for (int sweep = 0; sweep < 2; ++sweep) host.ExpectTone(host.ReadSweep(), kToneHz, kToneDbm);
        if (FramesMayComeAheadOfAnAnswer()) {
            ExpectEveryReadOfAStream<Iqs>(host.rig, true);
            ExpectEveryReadOfAStream<Det>(host.rig, true);
            ExpectEveryReadOfAStream<Rta>(host.rig, true);
            return;
        }
    }
    const auto each_mode = [&]<typename M>() {
        OpenRig rig(Link::kEthernet, kDefaultModel, Options());
        ExpectEveryReadOfAStream<M>(rig, false);
    };
    each_mode.operator()<Iqs>();
    each_mode.operator()<Det>();
    each_mode.operator()<Rta>();
}

// Queries of the device's state while `read` runs between them: each returns its own answer or fails, and
// once one has failed, every later one does. `expect_all` asks for every query and read to succeed.
void ExpectNoQueryToTakeAnotherAnswer(Rig& rig, const std::function<std::int32_t()>& read, bool expect_all) {
    bool failed = false;
    for (const std::int16_t temperature : std::initializer_list<std::int16_t>{2600, 2700, 2800, 2900}) {
        SCOPED_TRACE(temperature);
        rig.Instrument().SetTemperature(temperature);
        DeviceState state{};
        const std::int32_t status = Device_QueryDeviceState_Realtime(rig.Handle(), &state);
        if (status == RC_Ok) {
            EXPECT_FALSE(failed) << "a query read an answer after the link had failed";
            EXPECT_EQ(state.Temperature, temperature);
        }
        const std::int32_t read_status = read();
        failed = failed || status != RC_Ok || read_status != RC_Ok;
        if (expect_all) {
            ASSERT_EQ(status, RC_Ok);
            ASSERT_EQ(read_status, RC_Ok);
        }
    }
}

// An answer that nobody asked for is still passed over where frames have another flag. Where they have a
// flag of 0, a query while a stream runs may fail, but never reads what was not its answer.
TEST_P(EthBusWithFrameFlag, PassesOverAnAnswerThatNobodyAskedFor) {
    OpenRig rig(Link::kEthernet, kDefaultModel, Options());
    Iqs mode(rig);
    mode.profile.TriggerMode = TriggerMode_Continuous;
    ASSERT_EQ(mode.Configure(), RC_Ok);
    ASSERT_EQ(mode.Read(), RC_Ok);
    rig.Faults().AtTransfer(0, sim::Fault::kUnaskedAnswer);
    ExpectNoQueryToTakeAnotherAnswer(
        rig, [&] { return mode.Read(); }, FramesMayComeAheadOfAnAnswer());
}

// An instrument that builds an answer over its last frame leaves that frame's header, packet count
// included, in the answer's padding. It is still an answer, after a sweep's hop and a stream's packet.
void ExpectAnswersBuiltOverAFrameToBeRead(const RigOptions& options) {
    {
        SweepHost host(Link::kEthernet, kDefaultModel, options);
        ASSERT_EQ(host.Configure(), RC_Ok);
        ASSERT_EQ(host.ReadHop().status, RC_Ok);
        ExpectNoQueryToTakeAnotherAnswer(
            host.rig, [&] { return host.ReadHop().status; }, true);
    }
    const auto each_mode = [&]<typename M>(TriggerMode trigger_mode) {
        SCOPED_TRACE(trigger_mode);
        OpenRig rig(Link::kEthernet, kDefaultModel, options);
        M mode(rig);
        AskForSeveralPackets(mode, trigger_mode);
        ASSERT_EQ(mode.Configure(), RC_Ok);
        ASSERT_EQ(mode.Read(), RC_Ok);
        ExpectNoQueryToTakeAnotherAnswer(
            rig, [&] { return mode.Read(); }, true);
    };
    each_mode.operator()<Iqs>(TriggerMode_Counted);
    each_mode.operator()<Iqs>(TriggerMode_Continuous);
    each_mode.operator()<Det>(TriggerMode_Counted);
}

TEST(EthBusOverTcp, AnAnswerBuiltOverAFrameIsReadAsTheAnswer) {
    for (const std::uint8_t flag : kNonZeroFrameFlags) {
        SCOPED_TRACE(int{flag});
        ExpectAnswersBuiltOverAFrameToBeRead({.tcp = {.frame_flag = flag, .answers_over_last_frame = true}});
    }
}

// Nothing gives a frame's flag a value, so an instrument may change it from one frame to the next: here it
// numbers its frames, or marks the last of each acquisition and of each sweep with 0. Every read is whole,
// and so is a query once an acquisition has been read whole.
TEST(EthBusOverTcp, FramesWhoseFlagChangesAreRead) {
    constexpr double kToneHz = 1.0123e9;
    constexpr double kToneDbm = -23;
    for (const sim::FrameFlags flags : {sim::FrameFlags::kNumbered, sim::FrameFlags::kZeroOnLast}) {
        SCOPED_TRACE(static_cast<int>(flags));
        const RigOptions options{.tcp = {.frame_flags = flags}};
        {
            SweepHost host(Link::kEthernet, kDefaultModel, options);
            host.rig.PlayTone(kToneHz, kToneDbm);
            host.MeasurePeaks(0.9e9, 1.1e9, 200e3, FFTStrategy_Instrument);
            ASSERT_EQ(host.Configure(), RC_Ok);
            for (int sweep = 0; sweep < 3; ++sweep) host.ExpectTone(host.ReadSweep(), kToneHz, kToneDbm);
        }
        {
            // Enough frames for the numbers to come round to 0.
            OpenRig rig(Link::kEthernet, kDefaultModel, options);
            Iqs mode(rig);
            mode.profile.TriggerMode = TriggerMode_Continuous;
            ASSERT_EQ(mode.Configure(), RC_Ok);
            for (int read = 0; read < 600; ++read) ASSERT_EQ(mode.Read(), RC_Ok) << read;
        }
        const auto each_mode = [&]<typename M>() {
            OpenRig rig(Link::kEthernet, kDefaultModel, options);
            M mode(rig);
            AskForSeveralPackets(mode, TriggerMode_Counted);
            ASSERT_EQ(mode.Configure(), RC_Ok);
            ASSERT_GT(mode.Packets(), 1U);
            ExpectEachQueryToGetItsOwnAnswer(rig, [&] {
                for (std::uint64_t read = 0; read < mode.Packets(); ++read)
                    ASSERT_EQ(mode.Read(), RC_Ok) << read;
            });
        };
        each_mode.operator()<Iqs>();
        each_mode.operator()<Det>();
        each_mode.operator()<Rta>();
    }
}

// An instrument that builds its answers over its last frame, whose frames have a flag of 0: once a counted
// acquisition has been read whole, nothing more can come, and each query gets its answer.
TEST(EthBusOverTcp, AnAnswerAfterAWholeAcquisitionIsTheAnswerWhateverItsPadding) {
    const RigOptions options{.tcp = {.frame_flag = 0, .answers_over_last_frame = true}};
    const auto each_mode = [&]<typename M>() {
        OpenRig rig(Link::kEthernet, kDefaultModel, options);
        M mode(rig);
        AskForSeveralPackets(mode, TriggerMode_Counted);
        ASSERT_EQ(mode.Configure(), RC_Ok);
        ExpectEachQueryToGetItsOwnAnswer(rig, [&] {
            for (std::uint64_t read = 0; read < mode.Packets(); ++read) ASSERT_EQ(mode.Read(), RC_Ok) << read;
        });
        ASSERT_EQ(mode.Configure(), RC_Ok);
        ASSERT_EQ(mode.Read(), RC_Ok);
    };
    each_mode.operator()<Iqs>();
    each_mode.operator()<Det>();
    each_mode.operator()<Rta>();
}

// One answer is cut short while a stream runs, and the instrument goes on sending frames. Whatever the cut
// query gave, no later query gives 0 with another answer, and no read gives 0 once the link has failed: the
// frames that came whole before the answer are still read, and then the link fails for good.
TEST(EthBusOverTcp, NothingIsReadInItsPlaceAfterAnAnswerCutShort) {
    const auto each_mode = [&]<typename M>(std::size_t answer_bytes) {
        SCOPED_TRACE(answer_bytes);
        OpenRig rig(Link::kEthernet, kDefaultModel, {.connect_timeout_ms = 1000});
        M mode(rig);
        AskForSeveralPackets(mode, TriggerMode_Continuous);
        ASSERT_EQ(mode.Configure(), RC_Ok);
        ASSERT_EQ(mode.Read(), RC_Ok);
        rig.Faults().ShortenQueryReplies(answer_bytes, {.times = 1});
        DeviceState state;
        Device_QueryDeviceState_Realtime(rig.Handle(), &state);
        bool failed = false;
        for (int call = 0; call < 8; ++call) {
            SCOPED_TRACE(call);
            const auto temperature = static_cast<std::int16_t>(2600 + 100 * call);
            rig.Instrument().SetTemperature(temperature);
            const std::int32_t status = Device_QueryDeviceState_Realtime(rig.Handle(), &state);
            if (status == RC_Ok) {
                EXPECT_FALSE(failed);
                EXPECT_EQ(state.Temperature, temperature);
            }
            const std::int32_t read = mode.Read();
            EXPECT_TRUE(read != RC_Ok || !failed);
            failed = failed || status != RC_Ok || read != RC_Ok;
        }
        EXPECT_TRUE(failed);
    };
    for (const std::size_t answer_bytes : {105, 1000}) {
        each_mode.operator()<Iqs>(answer_bytes);
        each_mode.operator()<Det>(answer_bytes);
        each_mode.operator()<Rta>(answer_bytes);
    }
}

// A refusal that nobody asked for, between two frames of a sweep or a stream. It reads as a frame that
// reports a failure, whatever the frames' flag, and what follows it may fail too; but no query reads what
// was not its answer.
TEST_P(EthBusWithFrameFlag, AnUnaskedRefusalBetweenFramesIsNeverTakenForData) {
    {
        SweepHost host(Link::kEthernet, kDefaultModel, Options());
        ASSERT_EQ(host.Configure(), RC_Ok);
        host.rig.Faults().AtPacket(1, sim::Fault::kUnaskedRefusal);
        std::vector<std::int32_t> hops;
        for (int hop = 0; hop < 4; ++hop) hops.push_back(host.ReadHop().status);
        EXPECT_THAT(hops, ElementsAre(RC_Ok, RC_Ok, RC_Failed, testing::_));
        ExpectNoQueryToTakeAnotherAnswer(
            host.rig, [&] { return host.ReadHop().status; }, false);
    }
    for (const TriggerMode trigger_mode : {TriggerMode_Counted, TriggerMode_Continuous}) {
        SCOPED_TRACE(trigger_mode);
        OpenRig rig(Link::kEthernet, kDefaultModel, Options());
        Iqs mode(rig);
        AskForSeveralPackets(mode, trigger_mode);
        ASSERT_EQ(mode.Configure(), RC_Ok);
        rig.Faults().AtPacket(1, sim::Fault::kUnaskedRefusal);
        std::vector<std::int32_t> reads;
        for (int read = 0; read < 4; ++read) reads.push_back(mode.Read());
        EXPECT_THAT(reads, ElementsAre(RC_Ok, RC_Ok, RC_Failed, testing::_));
        if (trigger_mode == TriggerMode_Counted) {
            for (std::uint64_t read = 4; read % mode.Packets() != 0; ++read) mode.Read();
        }
        ExpectNoQueryToTakeAnotherAnswer(
            rig, [&] { return mode.Read(); }, false);
    }
}

INSTANTIATE_TEST_SUITE_P(, EthBusWithFrameFlag, testing::ValuesIn(kFrameFlags),
                         [](const auto& flag) { return "Flag" + std::to_string(flag.param); });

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
