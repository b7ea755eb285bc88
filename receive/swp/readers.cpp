#include "receive/swp/readers.hpp"

#include <algorithm>

#include "dsp/noise.hpp"

namespace vexo {
namespace {

// Thermal noise in one hertz, which no measured level can be below.
constexpr float kUnmeasuredDbm = -174;

Hop NoiseHop(Sweep& sweep) {
    HopTrace& noise = sweep.noise;
    if (noise.levels_db.empty()) noise = HopTrace(sweep.info.HopPoints);
    DSP_GetWhiteGaussianNoise(noise.levels_db);
    for (std::size_t point = 0; point < noise.frequencies_hz.size(); ++point) {
        noise.frequencies_hz[point] = sweep.info.StartFreq + static_cast<double>(point) * sweep.info.FreqStep;
    }
    return {.frequencies_hz = noise.frequencies_hz, .levels_dbm = noise.levels_db};
}

// RC_Ok if it delivers the next hop as the host is to see it.
Status ReadHop(DeviceCore& core, Sweep& sweep, Hop& hop) {
    if (!sweep.engine) {
        hop = NoiseHop(sweep);
        return RC_Ok;
    }
    return sweep.trimmer ? sweep.trimmer->ReadSlice(core, *sweep.engine, hop)
                         : sweep.engine->SWP_AcquireHop(core, hop);
}

// A trace begins with hop 0, whatever partial reads, a failure or a loss have left of the sweep before.
Status ReadFirstHop(DeviceCore& core, Sweep& sweep, Hop& hop) {
    VEXO_TRY(ReadHop(core, sweep, hop));
    while (hop.index != 0) {
        const Hop before = hop;
        VEXO_TRY(ReadHop(core, sweep, hop));
        if (!hop.IsLaterThan(before) && hop.index != 0) return RC_PacketMismatch;
    }
    return RC_Ok;
}

// The hop after `hop`. Where every frame comes as a hop of its own, a trace keeps the first that comes.
Status ReadNextHop(DeviceCore& core, Sweep& sweep, Hop& hop) {
    const std::uint32_t placed = hop.index;
    while (true) {
        const Hop before = hop;
        VEXO_TRY(ReadHop(core, sweep, hop));
        if (hop.index != placed || !hop.IsLaterThan(before)) return RC_Ok;
    }
}

void Write(const Hop& hop, TraceArrays out, std::size_t first_point) {
    std::copy_n(hop.frequencies_hz.data(), hop.frequencies_hz.size(), out.frequencies_hz + first_point);
    std::copy_n(hop.levels_dbm.data(), hop.levels_dbm.size(), out.levels_dbm + first_point);
}

void WritePadded(const Hop& hop, TraceArrays out, std::size_t hop_points) {
    Write(hop, out, 0);
    std::fill(out.frequencies_hz + hop.frequencies_hz.size(), out.frequencies_hz + hop_points, 0.0);
    std::fill(out.levels_dbm + hop.levels_dbm.size(), out.levels_dbm + hop_points, 0.0F);
}

// Every point but the `written` ones, at the planned frequencies: the host's arrays may hold anything.
void FillUnmeasured(const SWP_TraceInfo& info, std::size_t first_written, std::size_t written,
                    TraceArrays out) {
    const auto fill = [&](std::size_t from, std::size_t to) {
        for (std::size_t point = from; point < to; ++point) {
            out.frequencies_hz[point] = info.StartFreq + static_cast<double>(point) * info.FreqStep;
            out.levels_dbm[point] = kUnmeasuredDbm;
        }
    };
    fill(0, first_written);
    fill(first_written + written, info.TotalPoints);
}

// The result and the auxiliary record of a whole sweep. The record is the last hop's, but for the peak and
// the time stamp, which are the sweep's, and the status word, which is that of the hop that gave the result.
class SweepSummary {
public:
    void Add(const Hop& hop, std::uint32_t first_point) {
        const MeasAuxInfo before = aux_;
        aux_ = hop.aux;
        aux_.PeakIndex += first_point;
        if (hop.status != RC_Ok && status_ != RC_OverRange) {
            status_ = hop.status;
            status_word_ = hop.aux.StatusWord;
        }
        if (status_ != RC_Ok) aux_.StatusWord = status_word_;
        if (first_point == 0) return;

        aux_.TimeStamp = before.TimeStamp;
        if (hop.aux.PeakLevel > before.PeakLevel) return;
        aux_.PeakIndex = before.PeakIndex;
        aux_.PeakLevel = before.PeakLevel;
    }

    const MeasAuxInfo& Aux() const { return aux_; }
    Status Result() const { return status_; }

private:
    MeasAuxInfo aux_{};
    Status status_ = RC_Ok;
    std::uint16_t status_word_ = 0;
};

}  // namespace

Status SWP_GetPartialSweep_PM1(DeviceCore& core, SweepState& sweep, SWP_PartialRecord& record) {
    if (!sweep) return RC_InvalidConfiguration;
    record.Profile = sweep->profile;
    record.TraceInfo = sweep->info;

    Hop hop;
    const Status status = ReadHop(core, *sweep, hop);
    // A trimmed sweep withholds the data of a faulty hop, but not the status word that tells why.
    if (sweep->engine && (status == RC_Ok || sweep->trimmer)) {
        record.DeviceInfo = core.info;
        record.DeviceState = core.state;
    }
    VEXO_TRY(status);

    WritePadded(hop, {record.Frequencies, record.Levels}, sweep->info.HopPoints);
    record.HopIndex = hop.index;
    if (!sweep->engine) return RC_Ok;

    record.FrameIndex = hop.frame_index;
    record.Aux = hop.aux;
    record.RawScale = hop.raw_scale;
    if (sweep->profile.TraceMode != TraceMode_RawSamples) record.RawSamples = nullptr;
    if (record.RawSamples != nullptr) {
        std::copy_n(hop.raw_samples.data(), hop.raw_samples.size(),
                    static_cast<std::uint8_t*>(record.RawSamples));
    }
    return hop.status;
}

Status SWP_GetPartialSweep(DeviceCore& core, SweepState& sweep, TraceArrays out, std::uint32_t& hop_index,
                           std::uint32_t& frame_index, MeasAuxInfo& aux) {
    if (!sweep) return RC_InvalidConfiguration;
    Hop hop;
    VEXO_TRY(ReadHop(core, *sweep, hop));
    WritePadded(hop, out, sweep->info.HopPoints);
    hop_index = hop.index;
    frame_index = hop.frame_index;
    aux = hop.aux;
    return hop.status;
}

Status SWP_GetPartialUpdatedFullSweep(DeviceCore& core, SweepState& sweep, TraceArrays out,
                                      std::uint32_t& hop_index, std::uint32_t& frame_index,
                                      MeasAuxInfo& aux) {
    if (!sweep) return RC_InvalidConfiguration;
    // Until a hop comes, the one that is due; then the one written, which after a loss is a later one.
    hop_index = sweep->hop_cursor;
    Hop hop;
    VEXO_TRY(ReadHop(core, *sweep, hop));
    hop_index = hop.index;
    frame_index = hop.frame_index;
    aux = hop.aux;

    // Each hop goes to its own place, so that a lost one leaves the levels before it where they were. Only
    // the last place is short enough for the last slice of a trimmed sweep, and too short for any other.
    const std::size_t first_point = std::size_t{hop.index} * sweep->info.HopPoints;
    Write(hop, out, first_point);
    sweep->hop_cursor = (hop.index + 1) % sweep->info.HopCount;

    if (sweep->first_sweep && IsOkOrOverRange(hop.status)) {
        FillUnmeasured(sweep->info, first_point, hop.levels_dbm.size(), out);
        sweep->first_sweep = false;
    }
    return hop.status;
}

Status ReadWholeSweep(DeviceCore& core, SweepState& sweep, const HopTaker& take, MeasAuxInfo& aux) {
    if (!sweep) return RC_InvalidConfiguration;
    SweepSummary summary;
    Hop hop;
    for (std::uint32_t place = 0; place < sweep->info.HopCount; ++place) {
        VEXO_TRY(place == 0 ? ReadFirstHop(core, *sweep, hop) : ReadNextHop(core, *sweep, hop));
        // A lost, repeated or reversed hop would put levels at frequencies that are not theirs. The noise of
        // the virtual bus has no hops.
        if (sweep->engine && hop.index != place) return RC_PacketMismatch;
        const std::uint32_t first_point = place * sweep->info.HopPoints;
        take(hop, first_point);
        summary.Add(hop, first_point);
    }
    aux = summary.Aux();
    return summary.Result();
}

Status SWP_GetFullSweep(DeviceCore& core, SweepState& sweep, TraceArrays out, MeasAuxInfo& aux) {
    const auto write = [&](const Hop& hop, std::uint32_t first_point) { Write(hop, out, first_point); };
    return ReadWholeSweep(core, sweep, write, aux);
}

}  // namespace vexo
