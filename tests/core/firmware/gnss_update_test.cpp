/*
 * Runs the GNSS update against a simulated loader that takes the image in packets of up to 196
 * bytes. Pauses are recorded instead of slept, and a refusal or a failed transfer must end the
 * update with its own status.
 */
#include "core/firmware/update.hpp"
#include "tests/core/firmware/update_rig.hpp"

namespace vexo::test {
namespace {

Status Update(UpdateRig& rig, std::size_t image_size) {
    return rig.Run(Device_GNSSFirmwareUpdate, rig.Save(ImageOf(image_size)), rig.note_pause);
}

using GnssUpdateTest = LinkTest;

TEST_P(GnssUpdateTest, ImageArrivesWhole) {
    for (const std::size_t size : {1, 195, 196, 197, 2 * 196}) {
        UpdateRig rig;
        EXPECT_EQ(Update(rig, size), RC_Ok) << size;
        EXPECT_EQ(rig.Loaders().gnss.Flashed(), ImageOf(size)) << size;
    }
}

TEST_P(GnssUpdateTest, PausesAndShowsItsProgress) {
    UpdateRig rig;
    ASSERT_EQ(Update(rig, 197), RC_Ok);
    EXPECT_THAT(rig.pauses_ms, testing::ElementsAre(200, 200, 10, 10));
    // 197 bytes make two packets, and the figure is redrawn after each, so it reaches 100%.
    EXPECT_EQ(rig.printed,
              "Ready to update GNSS firmware, please wait for about 5 seconds\n"
              "Updating GNSS Firmware...  0.00%" +
                  Redrawn({" 50.00%", "100.00%"}) + "\n");
}

TEST_P(GnssUpdateTest, EndsAtARefusal) {
    // Frame 0 is the one that starts the update; 1 and 2 carry the two packets.
    for (const std::size_t frame : {0, 1, 2}) {
        UpdateRig rig;
        rig.instrument.WithLoaders([&](sim::Loaders& loaders) { loaders.gnss.refused_frame = frame; });
        EXPECT_EQ(Update(rig, 197), frame == 0 ? RC_FirmwareStartFailed : RC_FirmwareBlockRejected);
    }
}

TEST_P(GnssUpdateTest, EndsAtAFailedTransfer) {
    // There is no second try: one failed transfer among these six is enough to end the update.
    for (std::size_t failing = 0; failing < 6; ++failing) {
        UpdateRig rig;
        rig.Fail(failing);
        EXPECT_EQ(Update(rig, 197), RC_BusTransferFailed) << failing;
    }
}

VEXO_TEST_ON_USB(GnssUpdateTest);

}  // namespace
}  // namespace vexo::test
