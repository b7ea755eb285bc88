#include "core/firmware/update.hpp"
#include "tests/core/firmware/update_bench.hpp"
#include "tests/harness/rig.hpp"

namespace vexo {
namespace {

using test::ImageOf;
using test::UpdateBench;

Status Update(UpdateBench& bench, std::size_t image_size) {
    return bench.Run(Device_GNSSFirmwareUpdate, bench.Save(ImageOf(image_size)), bench.note_pause);
}

using GnssUpdateTest = test::LinkTest;

TEST_P(GnssUpdateTest, ImageArrivesWhole) {
    for (const std::size_t size : {1, 195, 196, 197, 2 * 196}) {
        UpdateBench bench;
        EXPECT_EQ(Update(bench, size), RC_Ok) << size;
        EXPECT_EQ(bench.Loaders().gnss.Flashed(), ImageOf(size)) << size;
    }
}

TEST_P(GnssUpdateTest, AnEmptyImageIsOnlyStarted) {
    UpdateBench bench;
    EXPECT_EQ(Update(bench, 0), RC_Ok);
    EXPECT_EQ(bench.Transfers(), 2U);
}

TEST_P(GnssUpdateTest, PausesAndShowsItsProgress) {
    UpdateBench bench;
    ASSERT_EQ(Update(bench, 197), RC_Ok);
    EXPECT_THAT(bench.pauses_ms, testing::ElementsAre(200, 200, 10, 10));
    EXPECT_EQ(bench.printed,
              "Ready to update GNSS firmware, please wait for about 5 seconds\n"
              "Updating GNSS Firmware...  0.00%" +
                  test::Redrawn({" 50.00%", "100.00%"}) + "\n");
}

TEST_P(GnssUpdateTest, EndsAtARefusal) {
    for (const std::size_t frame : {0, 1, 2}) {
        UpdateBench bench;
        bench.instrument.WithLoaders([&](sim::Loaders& loaders) { loaders.gnss.refused_frame = frame; });
        EXPECT_EQ(Update(bench, 197), frame == 0 ? RC_FirmwareStartFailed : RC_FirmwareBlockRejected);
    }
}

TEST_P(GnssUpdateTest, EndsAtAFailedTransfer) {
    for (std::size_t failing = 0; failing < 6; ++failing) {
        UpdateBench bench;
        bench.Fail(failing);
        EXPECT_EQ(Update(bench, 197), RC_BusTransferFailed) << failing;
    }
}

VEXO_TEST_ON_USB(GnssUpdateTest);

}  // namespace
}  // namespace vexo
