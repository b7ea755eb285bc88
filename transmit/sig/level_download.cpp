#include "transmit/sig/level_download.hpp"

#include <vector>

#include "transmit/sig/level_lookup.hpp"

namespace vexo {
namespace {

constexpr std::size_t kChunkBytes = 196;
using TxLevelCalFrame = std::array<std::uint8_t, 200>;

std::vector<double> CalibratedFrequencies(const TxlCalData& calibration) {
    std::vector<double> frequencies_hz;
    for (const TxFreqSegment& segment : calibration.segments) {
        for (std::int64_t point = 0; point < segment.points; ++point) {
            frequencies_hz.push_back(static_cast<double>(segment.start_hz) +
                                     static_cast<double>(point) * static_cast<double>(segment.step_hz));
        }
    }
    return frequencies_hz;
}

// The calibration's head, then the codes of each level with the frequency running fastest.
std::vector<std::uint8_t> BuildTable(const TxlCalData& calibration, const TransmitterTraits& transmitter,
                                     Temperature temperature) {
    const auto head = EncodeHead(calibration);
    const std::vector<double> frequencies_hz = CalibratedFrequencies(calibration);
    std::vector<std::uint8_t> table(head.begin(), head.end());
    for (std::size_t row = 0; row < calibration.StoredLevelCount(); ++row) {
        for (const double frequency_hz : frequencies_hz) {
            const auto [codes, achieved_dbm] = SIG_LookupTxLevelCalibration(
                calibration, transmitter, frequency_hz, calibration.levels_dbm[row], temperature);
            table.insert(table.end(), codes.attenuators.begin(), codes.attenuators.end());
            table.push_back(codes.switches);
        }
    }
    return table;
}

TxLevelCalFrame EncodeFrame(std::size_t index, Bytes chunk) {
    TxLevelCalFrame frame{};
    const WireWriter field(frame);
    field(0, InstructionCode::Device_UpdateTxLevelCalibration);
    field(1, static_cast<std::uint16_t>(index));
    field(3, static_cast<std::uint8_t>(chunk.size()));
    field.Copy(4, chunk);
    return frame;
}

}  // namespace

Status SIG_DownloadCalibrationData(DeviceCore& core, const TxlCalData& calibration) {
    const auto table = BuildTable(calibration, core.traits.transmitter, core.state.Temperature);
    for (std::size_t index = 0; index < DivideRoundingUp(table.size(), kChunkBytes); ++index) {
        const TxLevelCalFrame frame = EncodeFrame(index, Chunk(table, index, kChunkBytes));
        VEXO_TRY(FailAs(Bus_DownloadData(core.bus, frame), RC_BusTransferFailed));
    }
    return RC_Ok;
}

}  // namespace vexo
