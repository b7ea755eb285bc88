// vexo_fuzz_replay TARGET FOLDER           runs the target's seeds, and every file in the folder
// vexo_fuzz_replay TARGET --seed FOLDER    writes the seeds into the folder

#include <filesystem>
#include <fstream>
#include <iostream>

#include "fuzz/harness/target.hpp"
#include "support/files.hpp"

using namespace vexo::fuzz;
namespace fs = std::filesystem;

namespace {

// Far more than the fuzzer makes an input of.
constexpr std::uintmax_t kMostInputBytes = 64 << 20;

void WriteSeeds(const Target& target, const fs::path& folder) {
    fs::create_directories(folder);
    int number = 0;
    for (const Seed& seed : target.seeds()) {
        std::ofstream file(folder / ("seed-" + std::to_string(number++)), std::ios::binary);
        file << Input(seed.Contents()).RestAsText() << std::flush;
        Expect(file.good(), "cannot write a seed");
    }
}

void Replay(const Target& target, const fs::path& folder) {
    for (const Seed& seed : target.seeds()) target.run(Input(seed.Contents()));
    if (!fs::exists(folder)) return;
    for (const fs::path& file : fs::directory_iterator(folder)) {
        std::cout << file.string() << std::endl;
        target.run(Input(Seed().AddText(vexo::ReadWholeFile(file, kMostInputBytes).value()).Contents()));
    }
}

}  // namespace

int main(int count, char** arguments) {
    if (count == 3) {
        Replay(Target::Named(arguments[1]), arguments[2]);
    } else if (count == 4 && arguments[2] == std::string_view("--seed")) {
        WriteSeeds(Target::Named(arguments[1]), arguments[3]);
    } else {
        std::cerr << "usage: vexo_fuzz_replay TARGET [--seed] FOLDER\n";
        return 2;
    }
}
