/*
 * Parses an IF calibration file into the receiver calibration. The reading steps follow the layout
 * of the file, since the scanner moves forward through the text: version, optional sections,
 * gains, frequency plan, then flatness tables. All of them fill private copies, which replace the
 * caller's data only after the last step has succeeded. The flatness tables are then completed
 * with what the host needs for its own correction: factors in rising frequency order and, if asked
 * for, a smoothed group-B response.
 */
#include "core/calibration/if_file.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/calibration/scanner.hpp"
#include "dsp/smoothing.hpp"

namespace vexo {
namespace {

// As many as there are group-A download instructions.
constexpr std::uint16_t kMaxGroupATables = 8;
constexpr std::uint16_t kMaxGroupBTables = 4;

// The optional sections that a file announces.
constexpr std::uint32_t kHasSpareList = 1;
constexpr std::uint32_t kHasSlopes = 2;
constexpr std::uint32_t kHasExtendedTables = 4;

constexpr double kSmoothedFraction = 0.8;
constexpr std::uint32_t kSmoothingWindow = 300;

// Moves between the stored order, centre first, and rising frequency: {0, 1, 2, 3} becomes {2, 3,
// 0, 1}. It works on its own copy, so the caller's table keeps its order.
std::vector<float> SwapHalves(std::vector<float> values) {
    std::rotate(values.begin(), values.begin() + std::ssize(values) / 2, values.end());
    return values;
}

// The response is defined in single-precision dB. Leaving dB here spares every trace point a pow().
void DeriveFactors(IfFlatnessTable& table) {
    // The first stored value is the centre of the band, and its factor comes out as 1. An
    // amplitude twice as large is about 6.02 dB above it and gets a factor of about 2.
    const float centre_db = 20 * std::log10(table.linear.front());
    table.factors.reserve(table.linear.size());
    for (const float amplitude : SwapHalves(table.linear)) {
        table.factors.push_back(std::pow(10.0, (20 * std::log10(amplitude) - centre_db) / 20.0));
    }
}

IfFlatnessTable Smoothed(const IfFlatnessTable& table) {
    // The moving average needs neighbours in frequency, which the stored order splits in the
    // middle of the band.
    std::vector<float> response = SwapHalves(table.linear);
    // With 2048 points, `end` is 1638 and `start` is 205, so points 205 to 1637 are averaged and
    // the others stay as measured.
    const auto end = Truncate<std::size_t>(static_cast<double>(response.size()) * kSmoothedFraction);
    const std::size_t start = (response.size() - end) / 2;
    DSP_SmoothMovingAverage(std::span(response).first(end).subspan(start), kSmoothingWindow);

    // Undoes SwapHalves for odd lengths too, where a second swap would end up one place off.
    std::rotate(response.begin(), response.end() - std::ssize(response) / 2, response.end());
    IfFlatnessTable smoothed{.linear = std::move(response)};
    DeriveFactors(smoothed);
    return smoothed;
}

// Adds all that follows from the tables as the file gives them.
void CompleteTables(IfaCalData& ifa, IfCalOptions options) {
    // The flat table has to go in before the factors are derived, so that it gets its own. It
    // moves the measured tables up to index 1, where the host's table choice looks for them.
    if (options.old_firmware) {
        for (auto& tables : ifa.group_a.tables) {
            tables.insert(tables.begin(), {.linear = std::vector(ifa.points, 1.0F)});
        }
    }
    for (IfTableGroup* group : {&ifa.group_a, &ifa.group_b}) {
        for (auto& tables : group->tables) std::ranges::for_each(tables, DeriveFactors);
    }
    if (options.smooth_response) {
        // The first table of each temperature is the source. There always is one, because a group
        // with no tables per temperature is given no temperatures.
        for (const auto& tables : ifa.group_b.tables) ifa.smoothed.push_back(Smoothed(tables.front()));
    }
}

// Holds copies of the strategies it changes, so whatever the file does not set survives and a
// rejected file changes nothing.
class IfFileParser {
public:
    IfFileParser(std::string_view text, IfCalOptions options, const ReceiverCalibration& calibration)
        : scanner_(text),
          options_(options),
          freq_strategy_(calibration.freq_strategy),
          gain_strategy_(calibration.gain_strategy) {
        ifa_.old_firmware = options.old_firmware;
    }

    // Can be called only on an rvalue, since it moves the parsed tables out and leaves the parser
    // spent.
    void ParseInto(ReceiverCalibration& calibration) && {
        // Format 0 has no optional sections, so there is no '#' line of flags to look for.
        if (ReadVersion() != '0') ReadOptionalSections();
        ReadGains();
        ReadFrequencyPlan();
        ReadFlatness();
        CompleteTables(ifa_, options_);

        // Everything that can reject the text is done by now.
        calibration.freq_strategy = freq_strategy_;
        calibration.gain_strategy = gain_strategy_;
        calibration.ifa = std::move(ifa_);
    }

private:
    // The third line ends in something like " 0.1.0", of which only the middle digit matters.
    char ReadVersion() {
        scanner_.SkipHeading('\t');
        scanner_.SkipLine();
        scanner_.Label();
        scanner_.SkipTo(' ');
        std::array<char, 5> version{};
        for (char& character : version) character = scanner_.Character("the format version");
        scanner_.SkipLine();
        // In "0.1.0" this is the '1', so such a file has the optional sections.
        return version[2];
    }

    void ReadList(std::span<std::int16_t> list) {
        const auto most = static_cast<std::uint16_t>(list.size());
        // The length is read once, before the first entry, and cannot exceed the array. Entries
        // past it keep their value.
        for (std::int16_t& entry : list.first(scanner_.Entry<std::uint16_t>("a list length", {0, most}))) {
            entry = scanner_.Entry<std::int16_t>("a list entry");
        }
    }

    void ReadOptionalSections() {
        scanner_.SkipTo('#');
        const auto sections = scanner_.Entry<std::uint32_t>("the section flags");
        if ((sections & kHasSpareList) != 0) {
            // The list is not kept, but it must be read for the scanner to reach the sections
            // after it.
            decltype(ifa_.slopes) unused{};
            ReadList(unused);
        }
        if ((sections & kHasSlopes) != 0) ReadList(ifa_.slopes);
        if ((sections & kHasExtendedTables) != 0) {
            ifa_.extended = true;
            // Its limits depend on the number of basic tables, which comes later in the file, so
            // the check waits for ReadExtendedTables.
            extended_count_ = scanner_.Entry<std::uint16_t>("the extended table count");
            ifa_.config_word = scanner_.Number<std::uint32_t>("the IF configuration word");
        }
    }

    void ReadGains() {
        scanner_.SkipTo('*');
        // The limits on rows and columns keep the indexing below inside the fixed-size gain
        // tables.
        const auto rows = scanner_.Entry<std::uint16_t>("the IF gain row count", {0, kMaxIfGainRows});
        const auto columns =
            scanner_.Entry<std::uint16_t>("the IF gain column count", {0, kMaxIfGainColumns});
        ifa_.gain_temperatures.resize(
            scanner_.Entry<std::uint16_t>("the IF gain temperature count", {0, kMaxCalTemperatures}));
        for (Temperature& temperature : ifa_.gain_temperatures) {
            temperature = scanner_.Entry<Temperature>("an IF gain temperature");
        }
        scanner_.SkipLine();
        scanner_.SkipLine();

        ifa_.gains.resize(ifa_.gain_temperatures.size());
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::size_t column = 0; column < columns; ++column) {
                // Each setting lists its gain for all temperatures side by side, so the
                // temperature is the innermost loop.
                for (IfGainTable& table : ifa_.gains) {
                    table[row][column] = scanner_.Number<float>("an IF gain");
                }
            }
        }

        gain_strategy_.compensation_rows = static_cast<std::uint8_t>(rows);
        std::fill_n(gain_strategy_.compensation_columns.begin(), rows, static_cast<std::uint8_t>(columns));
        // The first temperature's gains become the compensation used to choose a gain state.
        // Without any temperatures, the earlier compensation stays.
        if (!ifa_.gains.empty()) gain_strategy_.compensation_db = ifa_.gains.front();
    }

    void ReadFrequencies(std::span<std::int64_t> frequencies_hz, std::string_view what) {
        scanner_.SkipTo('*');
        scanner_.Label();
        // The file gives no count here: the size of the destination decides how many values are
        // read.
        for (std::int64_t& frequency_hz : frequencies_hz) frequency_hz = scanner_.Number<std::int64_t>(what);
    }

    void ReadFrequencyPlan() {
        ReadFrequencies(freq_strategy_.lo_hz, "a local-oscillator frequency");
        ReadFrequencies(freq_strategy_.if_hz, "an IF frequency");
        scanner_.SkipTo('*');
        // Zero would give the flatness correction a bin width of zero to divide by. The upper
        // limit lets the full rate, twice this, fit in 64 bits.
        freq_strategy_.half_adc_rate_hz = scanner_.Entry<std::int64_t>(
            "half the ADC sample rate", {1, std::numeric_limits<std::int64_t>::max() / 2});
    }

    // Every table has a line with its temperature, but only the first of each temperature is read.
    void ReadTemperatures(IfTableGroup& group, std::size_t tables_each, std::size_t total) {
        // A total of 12 with 3 tables each means 4 temperatures. A group without tables has none,
        // which also avoids dividing by zero.
        const std::size_t count = tables_each == 0 ? 0 : total / tables_each;
        // The total comes from the file without a limit of its own, so the count is checked before
        // any table is allocated.
        if (count > kMaxCalTemperatures) {
            scanner_.Reject("at most " + std::to_string(kMaxCalTemperatures) + " temperatures in a group");
        }
        while (group.temperatures.size() < count) {
            group.temperatures.push_back(scanner_.Entry<Temperature>("a flatness temperature"));
            // With 3 tables each, one line gives the temperature and the next two are passed over.
            for (std::size_t table = 1; table < tables_each; ++table) scanner_.SkipHeading('\t');
        }
        group.tables.assign(count, std::vector<IfFlatnessTable>(tables_each));
    }

    // A row of the file holds one point of every table. These are the group's, from table `first` on.
    void ReadPoint(IfTableGroup& group, std::size_t first) {
        // The values run temperature by temperature: 2 temperatures of 3 tables take six values,
        // the first three for the first temperature.
        for (auto& tables : group.tables) {
            for (IfFlatnessTable& table : std::span(tables).subspan(first)) {
                table.linear.push_back(scanner_.Number<float>("a flatness value"));
            }
        }
    }

    void ReadFlatness() {
        // Leaves room for the flat table that is added for old firmware.
        const std::uint16_t most_a = options_.old_firmware ? kMaxGroupATables - 1 : kMaxGroupATables;
        scanner_.SkipTo('*');
        const auto each_a = scanner_.Entry<std::uint16_t>("the group-A table count", {0, most_a});
        const auto each_b = scanner_.Entry<std::uint16_t>("the group-B table count", {0, kMaxGroupBTables});
        const auto total_a = scanner_.Entry<std::uint16_t>("the group-A table total");
        const auto total_b = scanner_.Entry<std::uint16_t>("the group-B table total");
        ReadTemperatures(ifa_.group_a, each_a, total_a);
        ReadTemperatures(ifa_.group_b, each_b, total_b);

        ifa_.points = scanner_.Entry<std::uint32_t>("the flatness point count");
        // Without tables the point count does not matter, and there are no rows to read.
        if (ifa_.group_a.Empty() && ifa_.group_b.Empty()) return;
        if (ifa_.points < IfaCalData::kDownloadPoints) {
            scanner_.Reject("at least " + std::to_string(IfaCalData::kDownloadPoints) + " flatness points");
        }
        scanner_.SkipLine();
        scanner_.SkipLine();
        // Each row has the group-A values before the group-B ones, so the two groups cannot be
        // read one after the other.
        for (std::size_t point = 0; point < ifa_.points; ++point) {
            ReadPoint(ifa_.group_a, 0);
            ReadPoint(ifa_.group_b, 0);
        }
        if (ifa_.UsesExtendedTables() && !ifa_.group_a.Empty()) ReadExtendedTables(each_a);
    }

    void ReadExtendedTables(std::size_t basic_count) {
        // The count includes the basic tables, so a smaller one would make the resize below drop
        // measured data.
        if (!Range<std::size_t>{basic_count, kMaxGroupATables}.Contains(extended_count_)) {
            scanner_.Reject("an extended table count from the group-A table count to " +
                            std::to_string(kMaxGroupATables));
        }
        for (auto& tables : ifa_.group_a.tables) tables.resize(extended_count_);
        scanner_.SkipHeading('#');
        // With 3 basic tables and a count of 5, this reads two more values per temperature and
        // point, and leaves the basic tables alone.
        for (std::size_t point = 0; point < ifa_.points; ++point) ReadPoint(ifa_.group_a, basic_count);
    }

    Scanner scanner_;
    IfCalOptions options_;
    RxFreqStrategy freq_strategy_;
    RxGainStrategy gain_strategy_;
    IfaCalData ifa_;
    std::size_t extended_count_ = 0;  // group-A tables per temperature, the basic ones included
};

}  // namespace

void ParseIfCalFile(std::string_view text, IfCalOptions options, ReceiverCalibration& calibration) {
    // `calibration` is both the source of the parser's copies and the place for its results.
    IfFileParser(text, options, calibration).ParseInto(calibration);
}

Status CalFile_LoadIFACal(const CalFileLocation& location, IfCalOptions options,
                          ReceiverCalibration& calibration) {
    // There is no action for a missing file, so the calibration then stays as it was, just as it
    // does after a refused one.
    return CalFile_Load(location, CalFileKind::kIf, {RC_IFCalDefaultUsed, RC_IFCalFileMissing},
                        [&](std::string_view text) { ParseIfCalFile(text, options, calibration); });
}

}  // namespace vexo
