/*
 * Sends samples to the signal source, from two arrays or from waveform files, and records where
 * each file landed. A file goes out in plain blocks or in frames, as the source requires; both
 * ways read it front to back and count down the bytes still to come. The source's word counter
 * ties the steps together: it gives a file's last address once the file is sent, and through it
 * the start of the next one.
 */
#include "transmit/vsg/download.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "transmit/vsg/waveform_file.hpp"

namespace vexo {
namespace {

constexpr std::uint32_t kTransferBytes = 16384;
using TransferBuffer = std::array<std::uint8_t, kTransferBytes>;

Status SendPlain(Bus& bus, SigState& source, WaveformFile& file) {
    for (std::uint32_t remaining = file.DataBytes(); remaining > 0;) {
        // A new zeroed block each time, because the whole block is sent however little was read.
        // Of 40000 bytes the third transfer holds 7232, and 9152 zeros follow them.
        TransferBuffer block{};
        const std::uint32_t taken = std::min(remaining, kTransferBytes);
        if (!file.Read(std::span(block).first(taken))) return RC_Failed;
        VEXO_TRY(SIG_SendIQStream(bus, source, block));
        remaining -= taken;
    }
    return RC_Ok;
}

// The least that a frame has around its data: the slots it cannot do without, and one of filler each side.
constexpr std::uint32_t kLeastHeaderSlots = 5;
constexpr std::uint32_t kLeastTailSlots = 2;

// The data is shared out evenly over the fewest frames that hold it. The first ones take the odd slots.
std::uint32_t ShareOfFrame(std::uint32_t data_bytes, std::uint32_t slot_bytes, std::uint32_t frame_index) {
    // With slots of 16 bytes the room is 16384 - 7 * 16 = 16272, so 40000 bytes need 3 frames.
    // Their 2500 slots divide as 834, 833 and 833.
    const std::uint32_t room_bytes = kTransferBytes - (kLeastHeaderSlots + kLeastTailSlots) * slot_bytes;
    const std::uint32_t frames = DivideRoundingUp(data_bytes, room_bytes);
    // Data shorter than a slot still gets one. A share of 0 would leave SendFramed looping without
    // reading anything.
    const std::uint32_t slots = std::max(data_bytes / slot_bytes, 1U);
    return (slots / frames + (frame_index < slots % frames ? 1 : 0)) * slot_bytes;
}

// Header and tail split what the data leaves of a transfer.
void CentreData(SigStreamFrame& frame, std::uint32_t share_bytes) {
    // A share of 13344 bytes in slots of 16 leaves 190 spare slots, 95 on each side. With only 7
    // spare, half rounded up is 4, so the minimum lifts the header to 5 and the tail keeps its 2.
    // The tail is found by subtraction, so the three parts always fill the transfer exactly.
    const std::uint32_t spare_slots = (kTransferBytes - share_bytes) / frame.SlotBytes();
    frame.header_bytes = std::max(kLeastHeaderSlots, DivideRoundingUp(spare_slots, 2)) * frame.SlotBytes();
    frame.tail_bytes = kTransferBytes - frame.header_bytes - share_bytes;
}

Status SendFramed(Bus& bus, SigState& source, WaveformFile& file) {
    // Needs no zeroing, unlike the plain block, since only bytes just read are passed on.
    TransferBuffer block;
    for (std::uint32_t index = 0, remaining = file.DataBytes(); remaining > 0; ++index) {
        const std::uint32_t share = ShareOfFrame(file.DataBytes(), source.frame.SlotBytes(), index);
        const std::uint32_t taken = std::min(remaining, share);
        if (!file.Read(std::span(block).first(taken))) return RC_Failed;
        // Laid out for the full share, even where the file ends sooner and `taken` is less.
        CentreData(source.frame, share);
        // Cuts off an odd last byte, which is half a value: 7 bytes become 6. `remaining` still
        // counts it, so the loop ends.
        const std::size_t whole_values = taken / sizeof(std::int16_t) * sizeof(std::int16_t);
        VEXO_TRY(SIG_SendIQStream(bus, source, std::span(block).first(whole_values)));
        remaining -= taken;
    }
    return RC_Ok;
}

VSG_DownloadRecord Describe(const WaveformFile& file, std::uint32_t start_address,
                            std::uint32_t end_address) {
    // Both addresses are inclusive: 0 to 99 has a length of 100, and the next file starts at 100.
    return {.DataBytes = file.DataBytes(),
            .IQSamples = file.DataBytes() / kWordBytes,
            .StartAddress = start_address,
            .EndAddress = end_address,
            .NextAddress = end_address + 1,
            .Length = end_address - start_address + 1,
            .BeyondMemory = end_address > kWaveformMemorySamples,
            .HeaderWord = file.HeaderWord(),
            .SampleRate = static_cast<double>(file.SampleRateHz())};
}

}  // namespace

Status VSG_Download_IQData(Bus& bus, SigState& source, std::span<const std::int16_t> i,
                           std::span<const std::int16_t> q) {
    std::vector<std::uint8_t> interleaved(i.size() * kWordBytes);
    const WireWriter field(interleaved);
    for (std::size_t sample = 0; sample < i.size(); ++sample) {
        field(sample * kWordBytes, std::array{i[sample], q[sample]});
    }
    return SIG_SendIQStream(bus, source, interleaved);
}

Status VSG_Download_IQFile(Bus& bus, SigState& source, std::uint32_t start_address, const std::string& path,
                           VSG_DownloadRecord& record) {
    std::optional<WaveformFile> file = WaveformFile::Open(path);
    if (!file) return RC_Failed;
    const Status status =
        CountsFrames(source) ? SendFramed(bus, source, *file) : SendPlain(bus, source, *file);
    // Filled in after the transfers, when the counter has moved, and even if one of them failed. A
    // file that does not open leaves the record as it was.
    record = Describe(*file, start_address, LastAddressWritten(source));
    return status;
}

Status VSG_Download_IQFiles(Bus& bus, SigState& source, std::uint32_t start_address, const char* paths,
                            std::span<VSG_DownloadRecord> records) {
    for (VSG_DownloadRecord& record : records) {
        // A name that fills its room has no terminator.
        const std::string path(paths, strnlen(paths, VEXO_WAVEFORM_NAME_BYTES));
        // A failure ends the list here. Records of earlier files stay valid, and later ones are
        // not touched.
        VEXO_TRY(VSG_Download_IQFile(bus, source, start_address, path, record));
        start_address = record.NextAddress;
        paths += VEXO_WAVEFORM_NAME_BYTES;
    }
    return RC_Ok;
}

}  // namespace vexo
