#include "receive/factory/iq_scan.hpp"

#include "core/device/receiver_control.hpp"
#include "receive/factory/qdc_estimator.hpp"

namespace vexo {
namespace {

Status TakeBlock(const Packet& packet, IqPairs& block) {
    if (packet.info.payload_bytes < kIqBlockBytes || packet.body.size() < kIqBlockBytes) {
        return RC_PacketMismatch;
    }
    block = {reinterpret_cast<const std::int16_t*>(packet.body.data()), 2 * VEXO_CAL_IQ_SAMPLES};
    return RC_Ok;
}

double TuningHz(const PacketInfo& info) {
    return static_cast<double>(info.hop.hop_width_hz) * info.hop.hop_index +
           static_cast<double>(static_cast<std::int64_t>(info.state.Frequency));
}

}  // namespace

Status CAL_GetIQCalibration(DeviceCore& core, const CalScanState& scan, std::span<double> frequencies_hz,
                            std::span<float> second_terms, std::span<float> third_terms) {
    if (!scan.Runs(core, ScanKind::kIqImbalance)) return RC_InvalidConfiguration;
    QdcEstimator estimator(VEXO_CAL_IQ_SAMPLES, FftBackend::Best());
    ScanSummary summary;
    for (std::size_t point = 0; point < scan.Points(); ++point) {
        Packet packet;
        IqPairs block;
        VEXO_TRY(ReadOwnPacket(core, packet));
        VEXO_TRY(TakeBlock(packet, block));
        VEXO_TRY(summary.Note(PacketStatus(packet.info.state)));

        const QdcTerms terms = estimator.CAL_QDC_Estimate(block, QdcEstimator::DcOffset::kRemoved).terms;
        frequencies_hz[point] = TuningHz(packet.info);
        second_terms[point] = terms.second;
        third_terms[point] = terms.third;
    }
    return summary.Result();
}

Status CAL_GetIQStream(DeviceCore& core, const CalScanState& scan, const IqsState& stream,
                       IqScanSamples in_phase, IqScanSamples quadrature) {
    if (!scan.Runs(core, ScanKind::kIqImbalance) && !stream.host_block_bytes) return RC_InvalidConfiguration;
    Packet packet;
    IqPairs block;
    VEXO_TRY(Bus_ReadDataPacket(core.bus, packet));
    VEXO_TRY(TakeBlock(packet, block));
    for (std::size_t k = 0; k < VEXO_CAL_IQ_SAMPLES; ++k) {
        in_phase[k] = block[2 * k];
        quadrature[k] = block[2 * k + 1];
    }
    return RC_Ok;
}

}  // namespace vexo
