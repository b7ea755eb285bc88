/*
 * Runs the FPGA update against a simulated loader, with a fresh `UpdateRig` for each case. The
 * update begins, waits for the flash to be erased, sends packets of up to 197 bytes and finishes;
 * the tests slow, silence or break these stages and compare the flashed image and the status.
 */
#include "core/firmware/update.hpp"
#include "tests/core/firmware/update_rig.hpp"

namespace vexo::test {
namespace {

Status Update(UpdateRig& rig, std::size_t image_size) {
    return rig.Run(Device_FPGAFirmwareUpdate, rig.Save(ImageOf(image_size)));
}

using FpgaUpdateTest = LinkTest;

TEST_P(FpgaUpdateTest, ImageArrivesWhole) {
    // Last packets of 1 and 5 bytes have lengths that read like the commands to begin and to finish.
    for (const std::size_t size : {1, 196, 197, 198, 202, 3 * 197}) {
        UpdateRig rig;
        EXPECT_EQ(Update(rig, size), RC_Ok) << size;
        EXPECT_EQ(rig.Loaders().fpga.Flashed(), ImageOf(size)) << size;
    }
}

TEST_P(FpgaUpdateTest, ShowsItsProgress) {
    UpdateRig rig;
    ASSERT_EQ(Update(rig, 400), RC_Ok);
    // 400 bytes make three packets. The figure is drawn before each packet is sent, so it ends at
    // 66.67% and not at 100%.
    EXPECT_EQ(rig.printed,
              "Application 1 Hardware upgrade in progress...\nErase Flash, please wait...\nErase completed!\n"
              "Data packet number is 3\nDownloading...  0.00%" +
                  Redrawn({"  0.00%", " 33.33%", " 66.67%"}) + "\nFPGA firmware update completed!\n");
}

TEST_P(FpgaUpdateTest, WaitsOnlySoLongForTheLoader) {
    const struct {
        // Each limit is tested on both sides: 19 slow reads pass and 20 do not, 299 pass and 300
        // do not.
        std::size_t reads_to_begin, reads_to_erase;
        Status result;
    } cases[] = {{19, 299, RC_Ok}, {20, 0, RC_FirmwareStartFailed}, {0, 300, RC_FirmwareEraseTimeout}};
    for (const auto& slow : cases) {
        UpdateRig rig;
        rig.instrument.WithLoaders([&](sim::Loaders& loaders) {
            loaders.fpga.reads_to_begin = slow.reads_to_begin;
            loaders.fpga.reads_to_erase = slow.reads_to_erase;
        });
        EXPECT_EQ(Update(rig, 10), slow.result);
    }
}

TEST_P(FpgaUpdateTest, GoesOnWhenPacketsAreNotConfirmed) {
    UpdateRig rig;
    rig.instrument.WithLoaders([](sim::Loaders& loaders) { loaders.fpga.confirms_packets = false; });
    EXPECT_EQ(Update(rig, 200), RC_Ok);
    EXPECT_EQ(rig.Loaders().fpga.Flashed(), ImageOf(200));
    // Six transfers to begin and erase, four for each of the two packets plus 20 reads that wait
    // in vain for its confirmation, and two to finish: 56.
    EXPECT_EQ(rig.Transfers(), 6U + 2 * (4 + 20) + 2);
}

TEST_P(FpgaUpdateTest, NeverReportsSuccessWithAHoleInTheImage) {
    // The result for each transfer that fails. A failed read of the status is simply repeated.
    const Status results[] = {
        -21, -21, 0,  0,  0, 0,  // begin, erase
        -8,  -8,  -8, -8, 0,     // first packet, its length, its confirmation
        -8,  -8,  -8, -8, 0,     // second packet
        -24, -24,                // finish
    };
    for (std::size_t failing = 0; failing < std::size(results); ++failing) {
        UpdateRig rig;
        rig.Fail(failing);
        EXPECT_EQ(Update(rig, 200), results[failing]) << failing;
        // The image must be whole exactly when the result is RC_Ok, so a failure may not be
        // hidden, nor one reported for a finished update.
        EXPECT_EQ(rig.Loaders().fpga.Flashed() == ImageOf(200), results[failing] == RC_Ok) << failing;
    }
}

VEXO_TEST_ON_USB(FpgaUpdateTest);

}  // namespace
}  // namespace vexo::test
