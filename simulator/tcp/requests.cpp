/*
 * Turns the bytes of a connection into commands in two steps. ReadRequest takes a four-byte
 * operation number and then as many bytes as that operation calls for; DecodeRequest interprets
 * the stored body without touching the socket. The offsets used in decoding rely on the lengths
 * that ReadBody takes, so the two must change together.
 */
#include "simulator/tcp/requests.hpp"

#include <string>

#include "simulator/packet.hpp"
#include "simulator/protocol.hpp"
#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

constexpr std::size_t kInstructionHeadBytes = 3;
constexpr std::size_t kPlainPacketRequestBytes = 24;
constexpr std::size_t kCountedPacketRequestBytes = 32;
constexpr std::size_t kLargestBodyBytes = 1 << 20;
constexpr std::uint8_t kFirstStreamingKind = 2;

// An operation without a case here has no body. That covers the bare requests and unknown numbers
// alike; the unknown ones are rejected in DecodeRequest.
Bytes ReadBody(const Socket& socket, std::uint32_t operation, std::uint8_t output_kind) {
    Bytes body;
    const auto take = [&](std::size_t count) {
        // Checked before the read, because Socket::Read allocates the whole count up front and
        // some counts come from the host.
        Require(count <= kLargestBodyBytes, "its length is absurd");
        Append(body, socket.Read(count));
    };
    // The word stays in the body, so later offsets must step over it.
    const auto take_word = [&] {
        take(4);
        return Get<std::uint32_t>(body, body.size() - 4);
    };

    switch (operation) {
        case kOpRxInstruction: take(kInstructionHeadBytes + kRxRecordBytes); break;
        case kOpTxInstruction: take(kInstructionHeadBytes + kTxRecordBytes); break;
        case kOpTransferSize:
        case kOpQuery: take(2); break;
        case kOpRxTimeout:
        case kOpTxTimeout: take(4); break;
        case kOpLevelFrame: take(take_word()); break;
        case kOpSetAddress: take(take_word() == 0 ? 8 : 16); break;
        case kOpStrategyTable:
            take(2);
            // The two-byte length leaves out the instruction head: a value of 100 makes 103 more
            // bytes, 105 in all.
            take(kInstructionHeadBytes + Get<std::uint16_t>(body, 0));
            break;
        case kOpBlockTable:
            take(1);
            take(take_word());
            break;
        case kOpReadPackets:
            take(kPlainPacketRequestBytes);
            // A streaming kind adds a word, and only a zero word is followed by a count. The body
            // is thus 24 bytes when plain, 28 with a nonzero word, and 32 with a count.
            if (output_kind >= kFirstStreamingKind && take_word() == 0) take(4);
            break;
    }
    return body;
}

Command DecodePacketRequest(ByteView body) {
    Require(Get<std::uint32_t>(body, 4) == kHeaderBytes && Get<std::uint32_t>(body, 8) == kTrailerBytes &&
                Get<std::uint32_t>(body, 16) == kHeaderSync && Get<std::uint32_t>(body, 20) == kTrailerSync,
            "the packet format is not the instrument's");
    Require(Get<std::uint16_t>(body, 14) == 0, "the packet format is not padded with zeros");
    // The size alone tells the forms apart. A count of 0 in the command stands for an uncounted
    // request, which is why a host may not ask for 0 packets itself.
    const bool counted = body.size() == kCountedPacketRequestBytes;
    const std::uint32_t count = counted ? Get<std::uint32_t>(body, 28) : 0;
    Require(!counted || count > 0, "it asks for no packets");
    return {Command::Kind::kPacketRequest, 0, count, ToBytes(body)};
}

}  // namespace

Transfer ReadRequest(const Socket& socket, std::uint8_t output_kind) {
    Transfer request{.kind = Transfer::Kind::kEthernet, .request = socket.Read<std::uint32_t>()};
    request.data = ReadBody(socket, request.request, output_kind);
    request.length = request.data.size();
    return request;
}

Command DecodeRequest(const Transfer& request) {
    using enum Command::Kind;
    const ByteView body = request.data;
    switch (request.request) {
        case kOpOpen: return {kOpen};
        case kOpClose: return {kClose};
        case kOpBusInfo: return {kBusInfo};
        case kOpPrepareStart: return {kPrepareStart};
        case kOpRestartNetwork: return {kRestartNetwork};
        case kOpReboot: return {kReboot};
        case kOpDeviceInfo: return {kQuery, kDeviceInfoRegister, 12};
        case kOpQuery: return {kQuery, body[0], body[1]};
        case kOpTransferSize: return {kTransferSize, 0, Get<std::uint16_t>(body, 0)};
        case kOpRxTimeout: return {kRxTimeout, 0, Get<std::uint32_t>(body, 0)};
        case kOpTxTimeout: return {kTxTimeout, 0, Get<std::uint32_t>(body, 0)};
        case kOpSetAddress: return {kSetAddress, 0, Get<std::uint32_t>(body, 0), ToBytes(body.subspan(4))};
        case kOpReadPackets: return DecodePacketRequest(body);
        case kOpRxInstruction:
        case kOpTxInstruction:
            return {kInstruction, body[0], Get<std::uint16_t>(body, 1), ToBytes(body.subspan(3))};
        case kOpStrategyTable:
            Require(IsStrategyTable(body[2]) && Get<std::uint16_t>(body, 3) == 0, "it is no strategy table");
            return {kTable, body[2], 0, ToBytes(body.subspan(5))};
        case kOpBlockTable:
            Require(IsBlockTable(body[0]), "it is no block table");
            // The data starts after the table's byte and the four-byte length.
            return {kTable, body[0], 0, ToBytes(body.subspan(5))};
        // Level frames have no case and would land here too, so a caller must sort them out before
        // decoding.
        default: throw Violation("there is no operation " + std::to_string(request.request));
    }
}

}  // namespace vexo::sim
