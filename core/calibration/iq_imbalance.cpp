/*
 * Turns the text of an IQ calibration file into tables of terms by temperature and frequency, and
 * looks terms up in them. The lookup relies on what parsing sets up: ascending frequencies, and a
 * row of second and third terms for each temperature. The two meet in the optional `iq` of the
 * receiver's calibration; while that is empty, lookups give neutral terms.
 */
#include "core/calibration/iq_imbalance.hpp"

#include <algorithm>

#include "core/calibration/scanner.hpp"

namespace vexo {

IqCalData ParseIqCalFile(std::string_view text) {
    Scanner scanner(text);
    IqCalData iq;
    const auto points = scanner.Entry<std::uint32_t>("the frequency count");
    iq.temperatures.resize(scanner.Entry<std::uint16_t>("the temperature count", {0, kMaxCalTemperatures}));
    for (Temperature& temperature : iq.temperatures) {
        temperature = scanner.Entry<Temperature>("a temperature");
    }

    scanner.SkipHeading('#');
    iq.frequencies_hz = scanner.Numbers<double>(points, "a frequency");
    if (!std::ranges::is_sorted(iq.frequencies_hz)) scanner.Reject("the frequencies in ascending order");

    // Each temperature has its block of second terms, then its block of third terms, each after a
    // heading, so the order of this list must match the file.
    for (std::size_t index = 0; index < iq.temperatures.size(); ++index) {
        for (auto* terms : {&iq.second_terms, &iq.third_terms}) {
            scanner.SkipHeading('#');
            terms->push_back(scanner.Numbers<float>(points, "a correction term"));
        }
    }
    return iq;
}

Status CalFile_LoadIQCal(const CalFileLocation& location, bool required, ReceiverCalibration& calibration) {
    const CalFileCodes codes{RC_IQCalDefaultUsed, required ? RC_IQCalFileMissing : RC_IQCalDefaultUsed};
    // The assignment comes after parsing, so a throw leaves the earlier table in place.
    return CalFile_Load(location, CalFileKind::kIq, codes,
                        [&](std::string_view text) { calibration.iq = ParseIqCalFile(text); });
}

bool HasQdcCorrection(const ReceiverCalibration& calibration, double frequency_hz) {
    return calibration.iq && !calibration.freq_strategy.BandAt(frequency_hz).Path().IsDirect();
}

QdcTerms LookUpQdcTerms(const ReceiverCalibration& calibration, double frequency_hz,
                        Temperature temperature) {
    if (!HasQdcCorrection(calibration, frequency_hz)) return {};
    const IqCalData& iq = *calibration.iq;
    // Either list may have a count of 0, and the indexing below needs an entry in both.
    if (iq.temperatures.empty() || iq.frequencies_hz.empty()) return {};

    const std::size_t nearest = NearestTemperature(iq.temperatures, temperature);
    // With points at 100, 200 and 300 Hz, 150 gives index 1, and 350 gives 3, which AtOrLast
    // lowers to 2.
    const auto point = static_cast<std::size_t>(std::ranges::lower_bound(iq.frequencies_hz, frequency_hz) -
                                                iq.frequencies_hz.begin());
    return {.second = AtOrLast(iq.second_terms[nearest], point),
            .third = AtOrLast(iq.third_terms[nearest], point)};
}

}  // namespace vexo
