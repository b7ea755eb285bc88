/*
 * Prepares the flatness tables that are sent to the instrument. A plan picks the measured
 * temperature nearest to the current one, packs its tables into fixed point and pairs each with
 * its instruction. The plan also carries the state that names the chosen tables, and the
 * temperature shift is later measured from that state, so it has to match what was really sent. A
 * separate routine turns a measured response into a linear table in the same centre-first order.
 */
#include "core/calibration/if_download.hpp"

#include <algorithm>
#include <cmath>

namespace vexo {
namespace {

using enum InstructionCode;

// The position in this list is the table's index within its temperature.
constexpr std::array kGroupAInstructions{Device_UpdateIFCalTableA0, Device_UpdateIFCalTableA1,
                                         Device_UpdateIFCalTableA2, Device_UpdateIFCalTableA3,
                                         Device_UpdateIFCalTableA4, Device_UpdateIFCalTableA5,
                                         Device_UpdateIFCalTableA6, Device_UpdateIFCalTableA7};

// Group B may have more tables than these, but the instrument has no place for them.
constexpr std::array kGroupBInstructions{Device_UpdateIFCalTableB0, Device_UpdateIFCalTableB1};

}  // namespace

PackedIfTable Device_PackIFCalTable24(LinearIfTable linear, bool old_firmware) {
    constexpr double kLargest = (1 << 24) - 1;
    const double unity = old_firmware ? 1 << 16 : 1 << 19;

    PackedIfTable packed{};
    auto* byte = packed.data();
    for (const double value : linear) {
        // With unity at 1 << 19, a value twice the first becomes 1048576, or 0x100000, and is sent
        // as 00 00 10, low byte first. The cap keeps large ratios within three bytes. The first
        // value must not be zero.
        const auto fixed = Truncate<std::int32_t>(std::min(value / linear.front() * unity, kLargest));
        for (const int shift : {0, 8, 16}) *byte++ = static_cast<std::uint8_t>(fixed >> shift);
    }
    return packed;
}

IfDownload PlanIfDownload(const IfaCalData& ifa, Temperature temperature) {
    const IfDownloadState state{.temperature = temperature,
                                .group_a_index = NearestTemperature(ifa.group_a.temperatures, temperature),
                                .group_b_index = NearestTemperature(ifa.group_b.temperatures, temperature)};
    IfDownload download{.state = state};

    const auto add = [&](InstructionCode instruction, const IfFlatnessTable& table) {
        // Needs at least this many points, which the parser demands of any file with flatness
        // tables.
        const LinearIfTable linear = std::span(table.linear).first<IfaCalData::kDownloadPoints>();
        download.transfers.push_back({instruction, Device_PackIFCalTable24(linear, ifa.old_firmware)});
    };
    const auto add_group = [&](std::span<const InstructionCode> instructions, const auto& tables) {
        // The shorter list decides: of four group-B tables, only the first two are sent.
        for (std::size_t index = 0; index < std::min(instructions.size(), tables.size()); ++index) {
            add(instructions[index], tables[index]);
        }
    };

    if (!ifa.group_a.Empty()) add_group(kGroupAInstructions, ifa.group_a.tables[state.group_a_index]);
    if (!ifa.group_b.Empty()) add_group(kGroupBInstructions, ifa.group_b.tables[state.group_b_index]);
    if (ifa.HasSmoothedResponse()) add(Device_UpdateIFCalTableC, ifa.smoothed[state.group_b_index]);
    return download;
}

std::int32_t IfTemperatureShift(const ReceiverCalibration& calibration, Temperature temperature,
                                unsigned if_gain_row) {
    const IfaCalData& ifa = calibration.ifa;
    if (ifa.group_b.Empty()) return 0;
    // Counts from the table that was downloaded, not from the one nearest to `temperature` now.
    const std::int64_t rise = temperature - ifa.group_b.temperatures[calibration.if_download.group_b_index];
    // Multiplying first keeps the fraction until the end: a slope of 3 over half of kTenDegrees
    // gives 1.5, cut to 1.
    return static_cast<std::int32_t>(rise * AtOrLast(ifa.slopes, if_gain_row) / kTenDegrees);
}

void Device_GenerateLinearIFCalibration(std::span<const float, IfaCalData::kDownloadPoints> response_db,
                                        std::span<float, IfaCalData::kDownloadPoints> linear) {
    // The result is built in a scratch array, as `linear` may overwrite `response_db`.
    std::array<float, IfaCalData::kDownloadPoints> inverse{};
    std::ranges::transform(response_db, inverse.begin(),
                           [](float level_db) { return static_cast<float>(std::pow(10.0, -level_db / 20)); });
    // Moves the centre of the band to the front, the order in which tables are stored and sent.
    std::rotate(inverse.begin(), inverse.begin() + inverse.size() / 2, inverse.end());

    // Responses of 20 and 0 dB invert to 0.1 and 1, and become 1 and 10.
    const float smallest = std::ranges::min(inverse);
    std::ranges::transform(inverse, linear.begin(), [smallest](float value) { return value / smallest; });
}

}  // namespace vexo
