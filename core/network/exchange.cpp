#include "core/network/exchange.hpp"

namespace vexo {
namespace {

using Clock = UdpPort::Clock;

// For a whole transfer, not for each of its packets.
constexpr int kResends = 3;

// Nothing answers the last packet of a transfer, so it is repeated in case one is lost.
constexpr int kCompletionAckCopies = 3;

void Send(const ExchangeContext& context, NetCfgType type, Bytes payload = {}) {
    context.port.Broadcast(context.local,
                           EncodeNetCfgPacket({type, context.device_id, {payload.begin(), payload.end()}}));
}

// Skips whatever is damaged, of another type or for another device. That includes the host's own broadcasts:
// each comes back before its answer can, and so is skipped while that answer is awaited.
std::optional<NetCfgPacket> Await(const ExchangeContext& context, NetCfgType type,
                                  Clock::time_point deadline) {
    while (const auto datagram = context.port.Receive(deadline)) {
        auto packet = DecodeNetCfgPacket(datagram->bytes);
        if (packet && packet->type == type && packet->device_id == context.device_id) return packet;
    }
    return std::nullopt;
}

// Sends a packet until it is answered, or until no resends are left.
bool NetCfg_RunExchangeStep(const ExchangeContext& context, int& resends_left, NetCfgType type,
                            NetCfgType answer, Bytes payload = {}) {
    for (;; --resends_left) {
        Send(context, type, payload);
        if (Await(context, answer, Clock::now() + context.timing.resend_after)) return true;
        if (resends_left == 0) return false;
    }
}

std::optional<std::int8_t> AwaitReplyStatus(const ExchangeContext& context) {
    const auto deadline = Clock::now() + context.timing.reply_timeout;
    while (const auto reply = Await(context, NetCfgType::kData, deadline)) {
        if (const auto status = DecodeNetCfgReplyStatus(reply->payload)) return status;
    }
    return std::nullopt;
}

}  // namespace

bool NetCfg_SendReliable(const ExchangeContext& context, const NetCfgRequest& request) {
    int resends_left = kResends;
    return NetCfg_RunExchangeStep(context, resends_left, NetCfgType::kData, NetCfgType::kDataAck,
                                  EncodeNetCfgRequest(request)) &&
           NetCfg_RunExchangeStep(context, resends_left, NetCfgType::kCompletion, NetCfgType::kCompletionAck);
}

std::optional<std::int8_t> NetCfg_ReceiveReliable(const ExchangeContext& context) {
    const auto status = AwaitReplyStatus(context);
    if (!status) return std::nullopt;

    int resends_left = kResends;
    if (!NetCfg_RunExchangeStep(context, resends_left, NetCfgType::kDataAck, NetCfgType::kCompletion)) {
        return std::nullopt;
    }
    for (int copy = 0; copy < kCompletionAckCopies; ++copy) Send(context, NetCfgType::kCompletionAck);
    return status;
}

}  // namespace vexo
