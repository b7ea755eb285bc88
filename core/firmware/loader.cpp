/*
 * Reads firmware images within a size limit, exchanges frames with a loader over USB control
 * transfers and keeps a percentage up to date on one line. PassThrough and ReadAck report only how
 * the USB transfers went; judging the answer's bytes is left to the caller.
 */
#include "core/firmware/loader.hpp"

#include <algorithm>

#include "support/files.hpp"
#include "support/text.hpp"

namespace vexo {
namespace {

// Always seven characters.
std::string Percentage(float percent) {
    return FormatFixed(percent, 2, 6) + '%';
}

}  // namespace

std::optional<FirmwareImage> ReadFirmwareImage(const std::string& path, std::size_t most_bytes) {
    FileRefusal refusal = FileRefusal::kNone;
    const auto contents = ReadWholeFile(path, most_bytes, &refusal);
    if (refusal == FileRefusal::kTooLarge) Complain(path + " is larger than any image for this loader");
    if (!contents || contents->empty()) return std::nullopt;
    return FirmwareImage(contents->begin(), contents->end());
}

Status PassThrough(UsbDevice& device, const UsbFrame& frame, std::uint16_t wait_ms, MutableBytes answer) {
    const auto answer_bytes = static_cast<std::uint16_t>(answer.size());
    const Status written = device.ControlWrite(UsbReq_PassThroughWrite, wait_ms, answer_bytes, frame);
    const Status read = device.ControlRead(UsbReq_ReadResponse, answer_bytes, 1, answer);
    return written != RC_Ok ? written : read;
}

Status ReadAck(UsbDevice& device, MutableBytes answer) {
    // Callers reuse one buffer for several reads, and an earlier answer must not pass for a new
    // one.
    std::ranges::fill(answer, 0);
    return device.ControlRead(UsbReq_ReadAck, static_cast<std::uint16_t>(answer.size()), 0, answer);
}

void StartProgress(const char* label) {
    Print("%s%s", label, Percentage(0).c_str());
}

void ShowProgress(std::size_t done, std::size_t total) {
    // The backspaces step over exactly what Percentage printed last, so nothing else may be
    // printed between two calls.
    Print("\b\b\b\b\b\b\b%s", Percentage(static_cast<float>(done) * 100 / static_cast<float>(total)).c_str());
}

}  // namespace vexo
