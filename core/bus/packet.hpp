// Data packets: a header, the payload, and a trailer with the instrument's state.
#pragma once

#include <cstdint>

#include "core/bus/protocol.hpp"
#include "support/status.hpp"

namespace vexo {

inline constexpr std::uint32_t kHeaderBytes = 56;
inline constexpr std::uint32_t kTrailerBytes = 512;
inline constexpr std::uint32_t kPacketOverheadBytes = kHeaderBytes + kTrailerBytes;
inline constexpr std::uint32_t kHeaderSync = 0xEB90EB90;
inline constexpr std::uint32_t kTrailerSync = 0x81378137;

// No packet, and no frame put together from several, is larger.
inline constexpr std::uint32_t kMaxPacketBytes = 33'816'576;

// How packets are read. The sizes and sync words above are the same on every model.
struct PacketFormat {
    std::uint16_t packet_size = 16384;  // the granule that a mode's reads are a multiple of
    std::uint32_t bytes_per_read = 0;
};

enum class PacketType : std::uint8_t {
    kSpectrum = 0,
    kRawSamples = 1,
    kIqStream = 2,
    kPowerDetector = 3,
    kRealTimeSpectrum = 4,
    kRealTimeSpectrumB = 5,  // laid out like kRealTimeSpectrum; no reader takes it
};

// The counts in these blocks are as the instrument sent them. Only a mode knows what it asked for, so each
// reader checks them against its own configuration.
struct HopBlock {
    std::uint32_t hop_index;
    std::uint32_t hop_count;
    std::uint16_t frame_index;
    std::uint32_t normaliser;      // of the instrument's FFT values
    std::uint32_t bins;            // FFT bins used of this acquisition
    std::uint16_t average_count;   // frames in an averaging group
    std::uint16_t frame_count;     // groups in the hop
    std::uint16_t averaging_mode;  // an AveragingMode
    std::uint16_t data_type;       // a FrameDetectorCode
    std::uint16_t bandwidth_divider;
    std::uint64_t hop_width_hz;
    std::uint16_t bin_detector;  // a BinDetectorCode
    std::uint32_t value_count;
    std::uint16_t sample_format;  // an IQDataFormat
    float peak;                   // linear
    std::uint32_t peak_index;
    std::uint32_t packets_per_frame;
    float average_weight;
    std::uint32_t bins_per_point;
    std::uint16_t index_mode;  // 1: the values come with their bins' positions
};

struct IqBlock {
    std::uint16_t sample_format;  // an IQDataFormat
    std::uint64_t sample_count;   // of the whole acquisition
    std::uint32_t peak;           // I^2 + Q^2
    std::uint32_t peak_index;
};

struct DetectorBlock {
    std::uint64_t point_count;  // of the whole acquisition
    float peak;
    std::uint32_t peak_index;
};

struct RealTimeBlock {
    std::uint32_t valid_bins;
    std::uint32_t bins_per_point;
    std::uint32_t bin_detector;  // a BinDetectorCode
    std::uint32_t peak_code;
    std::uint32_t peak_index;
};

struct AnalyserBlock {
    std::uint32_t point_index;
    std::uint32_t sample_count;  // of both channels together
};

struct PacketInfo {
    DeviceInfo device;
    DeviceState state;
    PacketType type;
    std::uint32_t payload_bytes;  // how much of the packet's body is data
    std::uint64_t sample_counter;
    std::uint16_t altitude;
    SatDateHalf sat_date_a;
    SatDateHalf sat_date_b;
    std::uint32_t uid_extension;

    // Those that the packet's type does not have are zero.
    HopBlock hop;
    IqBlock iq;
    DetectorBlock detector;
    RealTimeBlock real_time;
    TriggerInfo trigger;

    // The network analyser's packets have no type of their own, so this is read from every packet.
    AnalyserBlock analyser;
};

struct Packet {
    PacketInfo info;
    MutableBytes body;  // all between header and trailer, in place; 8-byte aligned if the packet is
};

// RC_PacketMismatch unless both sync words are right and both lengths fit what was received.
[[nodiscard]] Status DecodePacket(MutableBytes received, Packet& packet);

// Fills in all of `aux` but its peak.
void DescribePacket(const PacketInfo& info, MeasAuxInfo& aux);

}  // namespace vexo
