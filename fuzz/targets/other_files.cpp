// The files of the transmitter, the network analyser and the peak search, each loaded and then put to use.

#include "core/calibration/vna_table.hpp"
#include "fuzz/harness/script.hpp"
#include "fuzz/harness/shorthand.hpp"
#include "fuzz/harness/target.hpp"
#include "receive/meas/full_span_search.hpp"
#include "tests/harness/scratch_directory.hpp"

namespace vexo::fuzz {
namespace {

constexpr int kSteps = 2;
constexpr std::size_t kMostPackets = 40;

// One folder serves the whole process, so each loader writes its file anew before reading it.
const test::ScratchDirectory& Folder() {
    static const test::ScratchDirectory folder;
    return folder;
}

// As written, or with a hole behind the text that takes the file one byte past the largest of its kind.
enum class Size { kWritten, kOversized };

std::string Write(const std::string& name, std::string_view text, Size size, std::uintmax_t most_bytes) {
    if (size == Size::kWritten) return Folder().Write(name, text);
    // The size is never less than the text's, even if the text alone is beyond the limit.
    return Folder().WriteSparse(name, text, std::max<std::uintmax_t>(text.size(), most_bytes + 1));
}

// Writes the text where the device looks for a kind of calibration file.
std::string Place(Device& device, CalFileKind kind, std::string_view text, Size size) {
    CalFileLocation& location = device.object.core.cal_files;
    // The loaders look in the device's own location, so it is pointed at the scratch folder first,
    // and the path is worked out from it.
    location = {.directory = Folder().Path(), .uid = kGenericCalUID};
    return Write(CalFile_GetPath(location, kind).filename(), Longhand(text), size, CalFile_MostBytes(kind));
}

bool LoadLevels(Device& device, std::string_view text, Size size) {
    Place(device, CalFileKind::kTxLevel, text, size);
    const Status status = CalFile_LoadTXLCal(device.object.core.cal_files, device.object.sig.levels);
    // The refusal must have this status. The return below then keeps an oversized file from being
    // downloaded.
    if (size == Size::kOversized)
        Expect(status == RC_TxLevelCalFileMissing, "an oversized level file is read");
    if (status != RC_Ok) return false;
    SIG_DownloadCalibrationData(device.Slot());
    return true;
}

bool LoadKitAndStoredTerms(Device& device, std::string_view text, Size size) {
    Place(device, CalFileKind::kVnaKit, text, size);
    Place(device, CalFileKind::kVnaTerms, text, size);
    VnaCalData files;
    const Status status = CalFile_LoadVCK(device.object.core.cal_files, files);
    if (size == Size::kOversized) {
        // Besides the status, the kit must still be empty, which shows that nothing was taken from
        // the file before it was refused.
        Expect(status == RC_VCKCalFileMissing && !files.kit, "an oversized kit file is read");
        return false;
    }
    if (status != RC_Ok) return false;
    // The stored terms may fail to load: the result is dropped, and the kit alone is enough to go
    // on.
    CalFile_LoadVCR(device.object.core.cal_files, files);
    device.object.vna.correction = VnaCorrection(std::move(files));
    return true;
}

bool LoadAndSaveTerms(Device& device, std::string_view text, Size size) {
    const std::string path = Place(device, CalFileKind::kVnaTerms, text, size);
    const Status status = VNA_LoadCalibrationData(device.Slot(), path.c_str());
    if (size == Size::kOversized) Expect(status == RC_Failed, "an oversized file of terms is read");
    if (status != RC_Ok) return false;
    // A refused save is accepted, and the mode goes on. A successful one has overwritten the file
    // just loaded, and must load again.
    if (VNA_SaveCalibrationData(device.Slot(), path.c_str()) != RC_Ok) return true;
    Expect(VNA_LoadCalibrationData(device.Slot(), path.c_str()) == RC_Ok, "saved terms cannot be loaded");
    return true;
}

// As it is, and with enough behind it for a chunk of several transfers.
bool DownloadWaveform(Device& device, std::string_view contents, Size size) {
    constexpr std::size_t kSilenceBytes = 70'000;
    // More than the 32-bit size of a data chunk can say, after the room that other chunks may take.
    constexpr std::uintmax_t kNoWaveform = std::uintmax_t{5} << 30;
    // In the example the data chunk says 200 bytes and has them, so the silence lies behind it.
    // Once that length is changed to 60000, say, only the second file has so many bytes.
    for (const std::string& silence : {std::string(), std::string(kSilenceBytes, '\0')}) {
        const std::string path = Write("waveform.wav", std::string(contents) + silence, size, kNoWaveform);
        VSG_DownloadRecord record;
        const Status status = VSG_Download_IQFile(device.Slot(), path.c_str(), &record);
        if (size == Size::kOversized) Expect(status == RC_Failed, "an oversized waveform is sent");
    }
    // Any sending was done in the calls above, so Run has no script to play.
    return false;
}

bool LoadCorrections(Device& device, std::string_view text, Size size) {
    const CorrectionTable before = device.object.meas_correction;
    Place(device, CalFileKind::kCorrection, text, size);
    const Status status = MEAS_LoadFile_CorrectData(device.Slot());
    if (size == Size::kOversized) {
        const CorrectionTable& after = device.object.meas_correction;
        Expect(status == RC_IFCalFileMissing && after.ref_clock_hz == before.ref_clock_hz &&
                   after.records.size() == before.records.size(),
               "an oversized correction file is read");
    }
    // This runs whether or not the file loaded, with the table as it now stands. In the example
    // file, 1e9 lies between the second row's 500000000 and 2000000000.
    ApplyCorrection(device.object.meas_correction, {.frequency_hz = 1e9, .power_dbm = -30},
                    device.object.core.state.Temperature);
    return false;
}

std::string CorrectionFile() {
    return "Clock\t10000001.5\nRecords\t2\n#Offsets\n"
           "1 0 500000000 -100 0 -10 60 0.5 -20\n2 500000000 2000000000 -100 0 -10 60 -0.25 10\n";
}

std::string LevelFile() {
    return "#Levels\n*2 1 2 2 4\n-20 -10\n0 5000\n1000000000 2000000000 2 1000000000\n"
           "1 -20 0 -20500 40 10 10 3\n2 -20 0 -20250 41 10 10 3\n"
           "1 -10 0 -9500 0 10 10 3\n2 -10 0 -9750 1 10 10 3\n"
           "1 -20 0 -20500 44 12 10 3\n2 -20 0 -20250 45 12 10 3\n"
           "1 -10 0 -9500 4 12 10 3\n2 -10 0 -9750 5 12 10 3\n";
}

// This serves as the kit and as the terms, in two entries of kKinds.
std::string TermsFile() {
    return "1000 400000 2 8\n1000 9 -1 13 -6 31 -78 58 2\n401000 7 1 0 5 99 3 80 -4\n";
}

std::string WaveformFile() {
    // A chunk is its name, its length in four bytes and then that many bytes. The three lengths
    // used below are even, so none needs the padding byte that RIFF puts after an odd one.
    const auto chunk = [](std::string_view name, std::uint32_t bytes) {
        return Seed().AddText(name).Add(bytes).AddText(std::string(bytes, '\1'));
    };
    Seed file = Seed().AddText("RIFF....WAVE");
    for (const Seed& part : {chunk("fmt ", 16), chunk("LIST", 6), chunk("data", 200)}) {
        file.AddBytes(part.Contents());
    }
    // Copied, because the seed that holds the bytes ends with this function.
    return std::string(Input(file.Contents()).RestAsText());
}

struct Kind {
    bool (*load)(Device&, std::string_view, Size);  // false if the mode has nothing new to work with
    std::string (*example)();
};

// Inputs name a kind by its place here, so a new order changes what saved inputs mean.
constexpr std::array kKinds{
    Kind{LoadLevels, LevelFile},           Kind{LoadKitAndStoredTerms, TermsFile},
    Kind{LoadAndSaveTerms, TermsFile},     Kind{DownloadWaveform, WaveformFile},
    Kind{LoadCorrections, CorrectionFile},
};

// The mode is set up both before the file is loaded and after it.
void Run(Input input) {
    // The second choice casts straight to Size: 0 is kWritten and 1 is kOversized.
    const auto [kind_index, size] = input.Choices(kKinds.size(), 2);
    const Kind& kind = kKinds[kind_index];
    const Example& example = TakeExample(input, kTransmissions);
    // The steps come ahead of the text because the text has no length of its own and takes all
    // that is left. They are kept in a seed until the file is loaded.
    const Seed script = Seed().Add(input.Take<std::array<Step, kSteps>>());

    Device device(example.unit);
    device.object.core.state.Temperature = input.Take<Temperature>();
    Configure(device.Slot(), example.profile);
    // No loader returns true for an oversized file, so such an input ends here.
    if (!kind.load(device, input.RestAsText(), static_cast<Size>(size))) return;
    Input steps(script.Contents());
    RunScript(device, example.profile, steps, kSteps, kMostPackets);
}

std::vector<Seed> Seeds() {
    constexpr Temperature kRoomTemperature = 2500;
    std::vector<Seed> seeds;
    for (std::size_t kind = 0; kind < kKinds.size(); ++kind) {
        for (std::size_t example = 0; example < Examples(kTransmissions).size(); ++example) {
            for (const Size size : {Size::kWritten, Size::kOversized}) {
                Seed& seed =
                    seeds.emplace_back().AddChoices(kind, static_cast<std::size_t>(size)).AddChoice(example);
                // Calls 2 and 3. There must be exactly kSteps steps, or Run would take the
                // temperature and the start of the text for the rest.
                AddSteps(seed, 2, kSteps);
                seed.Add(kRoomTemperature).AddText(kKinds[kind].example());
            }
        }
    }
    return seeds;
}

const Target kTarget("other_files", Run, Seeds);

}  // namespace
}  // namespace vexo::fuzz
