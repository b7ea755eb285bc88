// What the three updates share.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/bus/usb/usb_bus.hpp"

namespace vexo {

// ASCII ACK, with which a loader accepts a frame.
inline constexpr std::uint8_t kAcknowledge = 6;

using FirmwareImage = std::vector<std::uint8_t>;

// The bytes of an image of 1 to `most_bytes` bytes, or nothing. An empty image would have a loader start and
// finish with nothing in between, and a larger one is refused before any of it is read.
std::optional<FirmwareImage> ReadFirmwareImage(const std::string& path, std::size_t most_bytes);

// Has the USB controller pass a frame on and wait up to `wait_ms` for an answer that fills `answer`. The
// answer is fetched even if the write failed. RC_BusTransferFailed if either did.
Status PassThrough(UsbDevice& device, const UsbFrame& frame, std::uint16_t wait_ms, MutableBytes answer);

// Fetches what a loader says unasked. `answer` is all zero if nothing came.
Status ReadAck(UsbDevice& device, MutableBytes answer);

// A percentage at the end of a line of standard output, and its replacement after `done` of `total`.
void StartProgress(const char* label);
void ShowProgress(std::size_t done, std::size_t total);

}  // namespace vexo
