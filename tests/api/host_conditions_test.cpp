// What other people's programs do to a library: threads, locales, and being killed.

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <list>
#include <thread>

#include "core/calibration/rf_file.hpp"
#include "support/files.hpp"
#include "tests/api/every_mode.hpp"
#include "tests/harness/scratch_directory.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

// A failed ASSERT_EQ leaves only this function, so the caller goes on, and a thread of the test
// below still closes its rig.
void ExpectEveryModeWorks(Rig& rig, Link link) {
    for (const HostStep& step : UseEveryMode(rig, link)) ASSERT_EQ(step.run(), RC_Ok) << step.name;
}

using Threads = LinkTest;

TEST_P(Threads, EachDrivesADeviceOfItsOwn) {
    std::list<Rig> rigs;
    for (int i = 0; i < 4; ++i) rigs.emplace_back(GetParam(), kModelWithEveryMode);
    // Declared after the rigs, so that the threads are joined before any rig is destroyed.
    std::vector<std::jthread> threads;
    for (Rig& rig : rigs) {
        threads.emplace_back([&rig, link = GetParam()] {
            ExpectEveryModeWorks(rig, link);
            EXPECT_EQ(rig.Close(), RC_Ok);
        });
    }
}

VEXO_TEST_ON_BOTH_LINKS(Threads);

// Puts a decimal comma into both the C and the C++ locale.
class DecimalComma {
public:
    DecimalComma() {
        struct Comma : std::numpunct<char> {
            char do_decimal_point() const override { return ','; }
        };
        const std::string command = "localedef -i de_DE -f ISO-8859-1 " + (folder_.Path() / "comma").string();
        EXPECT_EQ(std::system(command.c_str()), 0);
        // glibc looks for compiled locales in LOCPATH, so this must be set before setlocale asks
        // for "comma".
        setenv("LOCPATH", folder_.Path().c_str(), 1);
        // A locale with a facet of its own has no name, so making it global cannot be relied on to
        // change the C locale, which setlocale does below. The locale owns the facet and deletes
        // it.
        std::locale::global(std::locale(std::locale::classic(), new Comma));
        std::setlocale(LC_NUMERIC, "comma");
    }

    ~DecimalComma() {
        unsetenv("LOCPATH");
        // The classic locale has a name, so this puts the C locale back as well.
        std::locale::global(std::locale::classic());
    }

private:
    ScratchDirectory folder_;
};

TEST(Locale, FilesAreReadAndWrittenWithAPointWhateverTheHostUses) {
    Rig rig(Link::kEthernet, kModelWithEveryMode, {.cal_files = {.ref_clock_hz = 10'000'000.25}});
    const DecimalComma comma;
    // Shows that the comma is in force, without which the rest would prove nothing.
    ASSERT_EQ(std::to_string(0.5), "0,500000");

    ExpectEveryModeWorks(rig, Link::kEthernet);
    IQS_Profile profile{};
    ASSERT_EQ(IQS_ProfileDeInit(rig.Handle(), &profile), RC_Ok);
    // Parsed with a decimal comma, the number would end at its point and lose the .25.
    EXPECT_EQ(profile.RefClockFreq, 10'000'000.25);

    const CalFileLocation own{rig.CalFile("rfacal").parent_path(), kModelWithEveryMode,
                              rig.Instrument().Id().uid};
    ASSERT_EQ(CalFile_WriteRefClkFreq(own, 9'999'999.5), RC_Ok);
    EXPECT_THAT(ReadWholeFile(rig.CalFile("rfacal"), CalFile_MostBytes(CalFileKind::kRf)).value(),
                testing::HasSubstr("\t9999999.500000\n"));
}

TEST(Killed, WhileWritingACalibrationFileLeavesTheOldOneOrTheNew) {
    const ScratchDirectory folder;
    const CalFileLocation location{folder.Path(), 1, 2};
    const auto text = [](const std::string& clock) {
        return "Title\n*RefClkFreq\t" + clock + "\n" + std::string(1 << 20, 'x');
    };
    // The clocks differ in length, so all that follows them is shifted by one byte, and a mix of
    // the two texts matches neither.
    const std::string contents[] = {text("1.000000"), text("22.000000")};
    const auto path = folder.Write("001_2_rfacal.txt", contents[0]);

    for (int round = 0; round < 40; ++round) {
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // Writes 22 and 1 by turns until killed. A write that fails ends the loop and the
            // child exits, which WIFSIGNALED below tells from a kill.
            while (CalFile_WriteRefClkFreq(location, 22) == RC_Ok &&
                   CalFile_WriteRefClkFreq(location, 1) == RC_Ok) {
            }
            _exit(1);
        }
        // The delay grows from 0 to 19.5 ms (500 * 39 microseconds), so that the kill falls at
        // different points of the writing.
        std::this_thread::sleep_for(std::chrono::microseconds(500 * round));
        kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::optional<std::string> found = ReadWholeFile(path, CalFile_MostBytes(CalFileKind::kRf));
        ASSERT_TRUE(found == contents[0] || found == contents[1]) << "round " << round;
    }
}

}  // namespace
}  // namespace vexo::test
