/*
 * Plays a GNSS receiver that takes a new image in frames: a start, full data frames, and a last
 * one that may be shorter. Each is checked for shape, padding and waiting time before it changes
 * anything, and is answered with an acknowledgement or a planned refusal. The image shows as
 * flashed once the last frame is in.
 */
#include "simulator/firmware/gnss_receiver.hpp"

#include <utility>

#include "simulator/violation.hpp"

namespace vexo::sim {
namespace {

enum FrameType : std::uint8_t { kStart, kData, kLastData };

constexpr std::uint8_t kAcknowledge = 6;
constexpr std::uint8_t kRefusal = 21;
constexpr std::size_t kPayloadBytes = 196;
constexpr std::uint16_t kStartWaitMs = 10000;
constexpr std::uint16_t kDataWaitMs = 2000;

bool Suits(std::size_t length, std::uint8_t type) {
    if (type == kLastData) return length >= 1 && length <= kPayloadBytes;
    return (type == kStart && length == 0) || (type == kData && length == kPayloadBytes);
}

}  // namespace

Bytes GnssReceiver::TakeFrame(ByteView frame, std::uint16_t wait_ms) {
    const std::uint8_t type = frame[1];
    const std::size_t length = frame[2];
    Require(frame[0] == '$' && Suits(length, type), "a GNSS frame is malformed");
    RequireZeros(frame.subspan(3 + length), "a GNSS frame is not padded with zeros");
    Require(wait_ms == (type == kStart ? kStartWaitMs : kDataWaitMs), "the receiver is given the wrong time");

    if (type == kStart) {
        incoming_.emplace();
        frames_ = 0;
        flashed_.reset();
    }
    Require(incoming_.has_value(), "a GNSS frame comes out of turn");
    // The start counts as frame 0. An empty `refused_frame` equals no number, so nothing is
    // refused by default.
    if (frames_++ == refused_frame) {
        // A refusal drops the update, so the host has to begin again with a start frame.
        incoming_.reset();
        return {kRefusal, 0};
    }
    Append(*incoming_, frame.subspan(3, length));
    // Moving the image out also closes the update: another data frame would be out of turn.
    if (type == kLastData) flashed_ = std::exchange(incoming_, std::nullopt);
    return {kAcknowledge, 0};
}

}  // namespace vexo::sim
