/*
 * Talks to the TCP front through a bare socket and checks the bytes that come back, in good order
 * and under faults. The front answers on one connection with two kinds of message, told apart by
 * their first byte: 1 begins a packet frame, 0 a status block. Frames of a running stream may
 * precede the answer to a later request, so ReadReply gathers them on the way. SetUp starts the
 * instrument and opens the session, and TearDown fails a test that leaves violations in the log.
 */
#include <gmock/gmock.h>

#include <thread>

#include "simulator/tcp/front.hpp"
#include "simulator/tcp/requests.hpp"
#include "tests/simulator/counting_source.hpp"

namespace vexo::sim {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

struct Frame {
    std::int32_t status;
    Bytes packet;
};

// A host made of a bare socket, before an instrument that is already running. The parameter is IPv6.
class TcpFrontTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(RunCounting(instrument_));
        Send(kOpOpen);
        ASSERT_THAT(ReadReply(), IsEmpty());
    }

    // A test that provokes a violation has to take it from the log itself.
    void TearDown() override { EXPECT_THAT(instrument_.Log().TakeViolations(), IsEmpty()); }

    // Fields are laid end to end in the order given, with no padding, so the type of each argument
    // decides its width on the wire.
    template <typename... Fields>
    void Send(Operation operation, const Fields&... fields) {
        Bytes request;
        Append(request, operation);
        (Append(request, fields), ...);
        socket_.Write(request);
    }

    // Without a tail the packets stream until stopped; with one, its second number limits how many
    // frames come.
    template <typename... Fields>
    void RequestPackets(Fields... tail) {
        Send(kOpReadPackets, kReadBytes, 56U, 512U, 1024U, 0xEB90EB90, 0x81378137, tail...);
    }

    std::vector<Frame> Instruct(Instruction code) {
        Send(kOpRxInstruction, code, std::uint16_t{0}, IqRecord());
        return ReadReply();
    }

    // Expects the leading byte to have been read already. What follows is a status of four bytes,
    // a header of 512 that repeats the packet's size at 100, and the packet.
    Frame ReadFrameBody() {
        const auto status = socket_.Read<std::int32_t>();
        EXPECT_EQ(Get<std::uint32_t>(socket_.Read(512), 100), kReadBytes);
        return {status, socket_.Read(kReadBytes)};
    }

    Frame ReadFrame() {
        EXPECT_EQ(socket_.Read<std::uint8_t>(), 1);
        return ReadFrameBody();
    }

    // Returns the frames that came before the status block.
    std::vector<Frame> ReadReply(std::int32_t status = 0) {
        std::vector<Frame> frames;
        while (socket_.Read<std::uint8_t>() != 0) frames.push_back(ReadFrameBody());
        // A status block is 8192 bytes with its leading zero, which the loop has just consumed.
        EXPECT_EQ(Get<std::int32_t>(socket_.Read(8191), 0), status);
        return frames;
    }

    Instrument instrument_{{}};
    // Declared between the two others because it needs the instrument, and the socket needs its
    // port.
    TcpFront front_{instrument_, {.ipv6 = GetParam(), .frames_ahead = 3}};
    Socket socket_ = Socket::Connect(GetParam(), front_.Port());
};

TEST_P(TcpFrontTest, StreamsALittleAheadAndAnswersInMidStream) {
    RequestPackets();
    std::uint64_t next = 0;
    while (next < 50) ASSERT_EQ(NumberOf(ReadFrame().packet), next++);

    // Gives the front time to run as far ahead as it is going to; the limit set for it is 3
    // frames.
    std::this_thread::sleep_for(20ms);
    Send(kOpQuery, kStatusRegister, std::uint8_t{1});
    const std::vector<Frame> ahead = ReadReply();
    EXPECT_LE(ahead.size(), 3 + 1);  // one more can slip in before the request is seen
    // The numbers carry on through the query and after it, so answering lost no packet.
    for (const Frame& frame : ahead) EXPECT_EQ(NumberOf(frame.packet), next++);
    EXPECT_EQ(NumberOf(ReadFrame().packet), next);

    Instruct(kStopRx);
    EXPECT_FALSE(socket_.WaitForInput(20ms));
}

TEST_P(TcpFrontTest, ACountedRequestEndsWithTimeOutsForThePacketsThatNeverCame) {
    Send(kOpRxTimeout, 5U);
    ReadReply();
    Instruct(kRxBusTriggerStart);
    instrument_.AllowPackets(2);
    RequestPackets(0U, 3U);
    // Two packets are allowed and three asked for. The third still arrives as a complete frame,
    // only with status -10.
    for (const std::int32_t status : {0, 0, -10}) EXPECT_EQ(ReadFrame().status, status);
    EXPECT_FALSE(socket_.WaitForInput(20ms));
}

TEST_P(TcpFrontTest, RefusesAPacketRequestOfTheWrongSizeOrPadding) {
    // The packet size is a u16 followed by two bytes of padding. An IQ stream of 1 KiB transfers asks for 1
    // KiB.
    const auto refused = [this](const Socket& host, std::uint32_t size_and_padding) {
        Bytes request;
        for (const std::uint32_t word : {std::uint32_t{kOpReadPackets}, kReadBytes, 56U, 512U,
                                         size_and_padding, 0xEB90EB90, 0x81378137}) {
            Append(request, word);
        }
        host.Write(request);
        // The refusal is a closed connection, not a status block.
        EXPECT_THROW(host.Read(1), Hangup);
        return instrument_.Log().TakeViolations();
    };
    EXPECT_THAT(refused(socket_, 2048), ElementsAre(HasSubstr("packet size")));

    // The instrument serves one connection at a time, and that one has ended.
    const Socket again = Socket::Connect(GetParam(), front_.Port());
    again.Write(Bytes{kOpOpen, 0, 0, 0});
    again.Read(8192);
    // The low half is the right size, 1024, but the padding above it holds 1.
    EXPECT_THAT(refused(again, 1024 | 1U << 16), ElementsAre(HasSubstr("padded with zeros")));
}

TEST_P(TcpFrontTest, FailsStallsAndDisconnects) {
    // Forgets the start-up and the first opening, so that the summary below holds the second one
    // alone.
    instrument_.Log().Clear();
    // Transfers are counted from the next one, so the faults strike the three requests below in
    // turn.
    instrument_.Faults().AtTransfer(0, Fault::kFail);
    instrument_.Faults().AtTransfer(1, Fault::kStall);
    instrument_.Faults().AtTransfer(2, Fault::kDisconnect);
    Send(kOpBusInfo);
    ReadReply(-1);
    Send(kOpBusInfo);
    // A stalled request gets no answer, yet the connection lives on to take the next.
    EXPECT_FALSE(socket_.WaitForInput(20ms));
    Send(kOpBusInfo);
    EXPECT_THROW(socket_.Read(1), Hangup);

    const Socket again = Socket::Connect(GetParam(), front_.Port());
    again.Write(Bytes{kOpOpen, 0, 0, 0});
    again.Read(8192);
    EXPECT_THAT(instrument_.Log().Summary(), ElementsAre("open"));

    front_.Unplug();
    EXPECT_THROW(again.Read(1), Hangup);
    // Unplugging closes the port as well as the open connection.
    EXPECT_THROW(Socket::Connect(GetParam(), front_.Port()), std::system_error);
}

TEST_P(TcpFrontTest, CanAnswerOnceMoreUnasked) {
    instrument_.Faults().AtTransfer(0, Fault::kUnaskedAnswer);
    instrument_.Faults().AtTransfer(1, Fault::kUnaskedAnswer);
    Send(kOpBusInfo);
    ReadReply();
    // The extra answer is an ordinary status block with no frames before it.
    EXPECT_THAT(ReadReply(), IsEmpty());

    RequestPackets();
    ReadFrame();
    // In a stream the extra answer comes between two frames, and the stream goes on after it.
    EXPECT_THAT(ReadReply(), IsEmpty());
    ReadFrame();
}

INSTANTIATE_TEST_SUITE_P(, TcpFrontTest, testing::Bool(),
                         [](const auto& tested) { return tested.param ? "IPv6" : "IPv4"; });

}  // namespace
}  // namespace vexo::sim
