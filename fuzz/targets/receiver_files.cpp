// A receiver's RF, IF and IQ calibration files. Once they are accepted, a mode is set up and read with them.

#include "core/calibration/if_file.hpp"
#include "core/calibration/iq_imbalance.hpp"
#include "core/calibration/rf_correction.hpp"
#include "core/calibration/rf_file.hpp"
#include "core/calibration/scanner.hpp"
#include "core/device/table_download.hpp"
#include "fuzz/harness/script.hpp"
#include "fuzz/harness/shorthand.hpp"
#include "fuzz/harness/target.hpp"
#include "simulator/receiver/cal_files.hpp"
#include "tests/core/calibration/sample_files.hpp"
#include "tests/harness/scratch_directory.hpp"

namespace vexo::fuzz {
namespace {

constexpr std::array kFamilies{kSweeps, kStreams, kProcedures};
constexpr std::size_t kMostPackets = 20;

constexpr char kFileEnd = '\0';

// Cuts off the text before the next separator, and the separator with it. The last file may lack
// one, so no more is removed than there is. Once the texts run out, the result is empty.
std::string TakeFile(std::string_view& texts) {
    const std::string_view text = texts.substr(0, texts.find(kFileEnd));
    texts.remove_prefix(std::min(texts.size(), text.size() + 1));
    return Longhand(text);
}

bool Load(DeviceCore& core, std::string_view texts) {
    try {
        // This replaces the whole calibration, so it must come before the IF and IQ files, which
        // add to it.
        core.calibration = ParseRfCalFile(TakeFile(texts));
        ParseIfCalFile(TakeFile(texts), IfCalOptionsOf(core.traits), core.calibration);
        if (!texts.empty()) core.calibration.iq = ParseIqCalFile(TakeFile(texts));
    } catch (const CalFileError&) {
        // The calibration may be half replaced by now, but Run goes no further with this device.
        return false;
    }
    // The limits are worked out from the new calibration, so they must wait until the files are
    // in.
    core.limits = Device_InitProfileLimits(core.traits, core.calibration);
    std::ignore = SendStrategies(core, [](auto) {});
    std::ignore = Device_DownloadIFCalibration(core);
    return true;
}

// Each file one byte past the largest of its kind, which is refused unread and leaves the tables as they
// were.
void LoadOversized(DeviceCore& core, std::string_view texts) {
    static const test::ScratchDirectory folder;
    const CalFileLocation location{folder.Path(), 0, kGenericCalUID};
    for (const CalFileKind kind : {CalFileKind::kRf, CalFileKind::kIf, CalFileKind::kIq}) {
        // With only two files in the texts, the third is empty and what is written for it is all
        // hole.
        const std::string text = TakeFile(texts);
        folder.WriteSparse(CalFile_GetPath(location, kind).filename(), text,
                           std::max<std::uintmax_t>(text.size(), CalFile_MostBytes(kind) + 1));
    }
    ReceiverCalibration& calibration = core.calibration;
    const auto state = [&] {
        // The tuple holds copies, so the first snapshot does not follow later changes to the
        // calibration.
        return std::tuple(calibration.ref_clock_hz, calibration.rfa.has_value(), calibration.ifa.points,
                          calibration.iq.has_value());
    };
    const auto before = state();
    // Each loader has its own status for a refused file, and the first wrong one ends the chain.
    const bool refused =
        CalFile_LoadRFACal(location, calibration) == RC_RFCalFileMissing &&
        CalFile_LoadIFACal(location, IfCalOptionsOf(core.traits), calibration) == RC_IFCalFileMissing &&
        CalFile_LoadIQCal(location, true, calibration) == RC_IQCalFileMissing;
    Expect(refused && state() == before, "an oversized receiver file is read");
}

// The simulator delivers nothing for tables that are too far from its hardware, but another instrument might.
void Correct(const ReceiverCalibration& calibration, const DeviceState& state) {
    const auto frequency_hz = static_cast<double>(state.Frequency);
    const std::array frequencies_hz{frequency_hz - 50e6, frequency_hz, frequency_hz + 50e6};
    std::array<float, 3> corrections_db{};
    RfCorrectionDb(calibration, state, state.Temperature);
    // The range runs from the first to the last of the three frequencies, 100 MHz apart. The
    // results are not looked at.
    HopCorrector().Compute(calibration, {state, state.Temperature, {frequencies_hz[0], frequencies_hz[2]}},
                           frequencies_hz, corrections_db);
}

void Run(Input input) {
    // The family's choice also says whether the files are given one byte too many.
    const auto [family, oversized] = input.Choices(kFamilies.size(), 2);
    const Example& example = TakeExample(input, kFamilies[family]);
    const auto state = input.Take<DeviceState>();
    // The state and the step have fixed sizes and come first, as the files take all the rest.
    const Seed script = Seed().Add(input.Take<Step>());

    Device device(example.unit);
    if (oversized != 0) return LoadOversized(device.object.core, input.RestAsText());
    if (!Load(device.object.core, input.RestAsText())) return;
    Correct(device.object.core.calibration, state);
    Input steps(script.Contents());
    RunScript(device, example.profile, steps, 1, kMostPackets);
}

// Only the first row is kept of each run of flatness values.
std::string Shortened(std::string text) {
    for (const char* heading : {"\nFlatness", "\n#Extended"}) {
        const std::size_t found = text.find(heading);
        if (found == std::string::npos) continue;
        // Past the heading's line and past one row. The ditto lands right after that row's
        // newline, so RepeatLastLine copies the row. The newline before the next # stays, as the
        // second heading is searched for with one in front.
        const std::size_t second_row = text.find('\n', text.find('\n', found + 1) + 1) + 1;
        text.replace(second_row, text.find("\n#", second_row) - second_row, 1, kDitto);
    }
    return text;
}

std::vector<Seed> Seeds() {
    const std::string no_flatness = test::IfFile({.tables_a = 0, .tables_b = 0, .points = 0});
    const std::string small_if_file = test::Replaced(no_flatness, "2048000000", "100000000");

    std::vector<Seed> seeds;
    for (std::size_t family = 0; family < kFamilies.size(); ++family) {
        for (std::size_t index = 0; const Example& example : Examples(kFamilies[family])) {
            // The index goes up here, so the tests below count from one: the first example has 1.
            Seed start = Seed().AddChoice(family).AddChoice(index++);
            AddSteps(start.Add(DeviceState{.Temperature = 2500, .Frequency = 1'000'000'000}), 0, 1);
            start.AddText(test::RfFile() + kFileEnd);

            const sim::Hardware hardware = HardwareOf(example.unit);
            // Without the mixer the text ends at the separator, which TakeFile removes, so Load
            // sees nothing left and parses no IQ file.
            const std::string iq_file = hardware.Id().HasQuadratureMixer() ? sim::IqCalText(hardware) : "";
            seeds.push_back(Seed(start).AddText(small_if_file + kFileEnd + iq_file));
            // The second example, the fifth and so on. No separator or text follows the IF file,
            // so again there is no IQ file.
            if (index % 3 == 2) seeds.push_back(start.AddText(Shortened(sim::IfCalText(hardware))));
            if (index == 1) {
                // The 1 asks for oversized files, once for each family and with its first example.
                seeds.push_back(Seed().AddChoices(family, 1).AddChoice(0));
                AddSteps(seeds.back().Add(DeviceState{}), 0, 1);
                seeds.back().AddText(test::RfFile() + kFileEnd + small_if_file);
            }
        }
    }
    return seeds;
}

const Target kTarget("receiver_files", Run, Seeds);

}  // namespace
}  // namespace vexo::fuzz
