/*
 * Runs the MCU update against a simulated bootloader that takes a file as a header and blocks of
 * 128 bytes. The update resets the instrument, asks for its version, may send a boot image first,
 * then turns the power off and on and sends the file, starting over if an attempt fails. Many
 * tests aim a fault at one transfer by its number, counted from 0, so they depend on the transfer
 * counts below and must change with the protocol.
 */
#include "core/firmware/update.hpp"
#include "tests/core/firmware/update_rig.hpp"

namespace vexo::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using File = sim::McuBootloader::File;

constexpr std::uint32_t kOldVersion = 0x3719;

// The transfers of an update: 2 for the reset and 2 for the query. Then in each attempt 4 for the power, 4 to
// enter the bootloader, 2 for the header, 3 for each block and 4 to end.
constexpr std::size_t kFirstAttempt = 4;
constexpr std::size_t kBeforeBlocks = 10;

Status Update(UpdateRig& rig, const std::string& path) {
    return rig.Run(Device_MCUFirmwareUpdate, path, rig.note_pause);
}

using McuUpdateTest = LinkTest;

TEST_P(McuUpdateTest, ImageArrivesWhole) {
    // The largest takes the block number past 255.
    for (const std::size_t size : {1, 127, 128, 129, 256 * 128 + 1}) {
        UpdateRig rig;
        const std::string path = rig.Save(ImageOf(size));
        EXPECT_EQ(Update(rig, path), RC_Ok) << size;
        EXPECT_THAT(rig.Loaders().mcu.Flashed(), ElementsAre(File{path, ImageOf(size)})) << size;
    }
}

TEST_P(McuUpdateTest, TakesItsStepsInOrderAndShowsItsProgress) {
    UpdateRig rig;
    ASSERT_EQ(Update(rig, rig.Save(ImageOf(300))), RC_Ok);
    // The reset, the version query with its 12-byte reply, then power off and power on. The
    // bootloader's own frames do not show in this summary.
    EXPECT_THAT(rig.instrument.Log().Summary(),
                ElementsAre("instruction 11(0)", "query 137x12", "instruction 247(0)", "instruction 247(1)"));
    EXPECT_THAT(rig.pauses_ms, ElementsAre(100, 100, 10, 100, 3000, 100, 50));
    EXPECT_EQ(rig.printed,
              "Ready to update MCU firmware, please wait for about 3 minutes\nUpdating...  0.00%" +
                  Redrawn({" 33.33%", " 66.67%", "100.00%"}) + "\n");
}

TEST_P(McuUpdateTest, OldFirmwareGetsItsModelsBootImageFirst) {
    const struct {
        std::uint16_t model;
        std::uint32_t version;
        std::string boot_image;
    } cases[] = {
        {50, 0x3719, "IAP_BOOT_RUX.bin"},
        {51, 0x3719, "IAP_BOOT_RUV.bin"},
        {59, 0x36FF, "IAP_BOOT_RUV.bin"},
        {60, 0x3800, "IAP_BOOT_RUX.bin"},
        {60, 0x371A, ""},
    };
    // Models 50 and 60 take one boot image, 51 and 59 the other. The version is not compared as
    // one plain number: 0x3800 still gets a boot image and 0x371A does not.
    for (const auto& [model, version, boot_image] : cases) {
        UpdateRig rig({.model = model, .mcu_version = version});
        std::vector<File> files;
        // The boot image goes into the same folder as the image, since the update is given no
        // other path to find it by. It is listed first because the flashed files are compared in
        // order.
        if (!boot_image.empty()) files.push_back({rig.Save(ImageOf(200), boot_image), ImageOf(200)});
        files.push_back({rig.Save(ImageOf(300)), ImageOf(300)});

        EXPECT_EQ(Update(rig, files.back().name), RC_Ok) << model;
        EXPECT_EQ(rig.Loaders().mcu.Flashed(), files) << model;
        EXPECT_EQ(rig.printed.find("%\nMCU new boot is ready\n") != std::string::npos, !boot_image.empty());
    }
}

TEST_P(McuUpdateTest, OldFirmwareStaysUntilItsBootImageIsIn) {
    UpdateRig rig({.mcu_version = kOldVersion});
    const std::string path = rig.Save(ImageOf(300));
    // Without its boot image the update stops before the image is sent, and an empty boot image
    // counts as a missing one.
    EXPECT_EQ(Update(rig, path), RC_FirmwareFileOpenFailed);
    rig.Save(ImageOf(0), "IAP_BOOT_RUX.bin");
    EXPECT_EQ(Update(rig, path), RC_FirmwareFileOpenFailed);

    rig.Save(ImageOf(200), "IAP_BOOT_RUX.bin");
    rig.Fail(kBeforeBlocks);
    // One failed transfer ends the update while the boot image is being sent, and the image itself
    // is not tried afterwards.
    EXPECT_EQ(Update(rig, path), RC_BusTransferFailed);
    EXPECT_THAT(rig.Loaders().mcu.Flashed(), IsEmpty());
}

TEST_P(McuUpdateTest, AnInstrumentThatDoesNotSayWhatItIsGetsNoBootImage) {
    UpdateRig rig({.mcu_version = kOldVersion});
    // Transfers 0 and 1 are the reset, so 2 is the start of the query. The folder has no boot
    // image, so the update could not succeed if it asked for one.
    rig.Fail(2);
    const std::string path = rig.Save(ImageOf(300));
    EXPECT_EQ(Update(rig, path), RC_Ok);
    EXPECT_THAT(rig.Loaders().mcu.Flashed(), ElementsAre(File{path, ImageOf(300)}));
}

TEST_P(McuUpdateTest, AnUnusableFileLeavesTheInstrumentAlone) {
    UpdateRig rig({.mcu_version = 0x371A});
    const auto path_of_length = [&](std::size_t length) {
        // The 1 is for the separator between the folder and the name, so the whole path has
        // `length` characters.
        return rig.Save(ImageOf(300), std::string(length - rig.folder.Path().native().size() - 1, 'x'));
    };
    EXPECT_EQ(Update(rig, rig.folder.Path() / "missing.bin"), RC_FirmwareFileOpenFailed);
    EXPECT_EQ(Update(rig, rig.folder.Path()), RC_FirmwareFileOpenFailed);
    // One character more than the header has room for: 194, a terminator and the three digits of
    // "300" make 198 bytes, where 193 makes 197.
    EXPECT_EQ(Update(rig, path_of_length(194)), RC_FirmwareFileOpenFailed);
    // All three files are refused before anything is sent, not even the reset.
    EXPECT_EQ(rig.Transfers(), 0U);

    // With its terminator and "300", this path ends on the frame's last byte.
    EXPECT_EQ(Update(rig, path_of_length(193)), RC_Ok);
    EXPECT_THAT(rig.Loaders().mcu.Flashed(), ElementsAre(File{path_of_length(193), ImageOf(300)}));
}

TEST_P(McuUpdateTest, WaitsForTheHeadersAcknowledgementWithoutInsisting) {
    // An acknowledgement that is late by three reads costs three more transfers. One that does not
    // come is given up after ten, and the update goes on to the blocks.
    for (const auto& [busy_reads, further_reads] : {std::pair{3, 3}, {99, 10}}) {
        UpdateRig rig;
        rig.instrument.WithLoaders([reads = busy_reads](auto& loaders) { loaders.mcu.busy_reads = reads; });
        EXPECT_EQ(Update(rig, rig.Save(ImageOf(1))), RC_Ok);
        EXPECT_EQ(rig.Transfers(), kFirstAttempt + kBeforeBlocks + further_reads + 3 + 4);
    }
}

TEST_P(McuUpdateTest, ABootloaderMayStartWithoutAWord) {
    UpdateRig rig;
    // The first reply, to the version query, is let through; the second, from the bootloader as it
    // is entered, comes back empty. The count below has no extra transfers, so this is not treated
    // as a failed attempt.
    rig.instrument.Faults().ShortenQueryReplies(0, {.skip = 1, .times = 1});
    EXPECT_EQ(Update(rig, rig.Save(ImageOf(1))), RC_Ok);
    EXPECT_EQ(rig.Transfers(), kFirstAttempt + kBeforeBlocks + 3 + 4);
}

TEST_P(McuUpdateTest, RecoversFromAnyFailedTransferButOneOfThePower) {
    // 200 bytes make two blocks, so this runs through all 24 transfers of an update that goes
    // well.
    for (std::size_t failing = 0; failing < kFirstAttempt + kBeforeBlocks + 2 * 3 + 4; ++failing) {
        UpdateRig rig;
        const std::string path = rig.Save(ImageOf(200));
        rig.Fail(failing);
        // The four transfers of the power end the update at once instead of leading to another
        // attempt.
        if (failing >= kFirstAttempt && failing < kFirstAttempt + 4) {
            EXPECT_EQ(Update(rig, path), RC_Failed) << failing;
        } else {
            EXPECT_EQ(Update(rig, path), RC_Ok) << failing;
            // Contains and not ElementsAre, because a failure near the end can come after the file
            // was taken, and the next attempt then flashes it again.
            EXPECT_THAT(rig.Loaders().mcu.Flashed(), testing::Contains(File{path, ImageOf(200)})) << failing;
        }
    }
}

TEST_P(McuUpdateTest, MakesTenAttempts) {
    for (const auto& [failures, result] : {std::pair{9, RC_Ok}, {10, RC_BusTransferFailed}}) {
        UpdateRig rig;
        // Each of these attempts ends with its first block.
        for (int attempt = 0; attempt < failures; ++attempt) {
            // A failed attempt uses 13 transfers, 10 before the blocks and 3 for the first block,
            // so the faults fall on transfers 14, 27, 40 and so on.
            rig.Fail(kFirstAttempt + attempt * (kBeforeBlocks + 3) + kBeforeBlocks);
        }
        EXPECT_EQ(Update(rig, rig.Save(ImageOf(300))), result);
        // Each attempt turns the power off once, so ten are made in both cases: the tenth succeeds
        // after nine failures, and no eleventh follows after ten.
        EXPECT_THAT(rig.instrument.Log().Summary(), testing::Contains("instruction 247(0)").Times(10));
    }
}

VEXO_TEST_ON_USB(McuUpdateTest);

}  // namespace
}  // namespace vexo::test
