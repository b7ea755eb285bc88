// The updates as a host calls them, with their real pauses.
#include "tests/core/firmware/update_bench.hpp"
#include "tests/harness/rig.hpp"
#include "vexo_api.h"

namespace vexo {
namespace {

using test::ImageOf;
using test::UpdateBench;

using FirmwareExportsTest = test::LinkTest;

TEST_P(FirmwareExportsTest, EachReachesItsOwnLoader) {
    UpdateBench bench;
    EXPECT_EQ(bench.Run(Device_UpdateFirmware, FirmwareTarget_MCU, bench.Save(ImageOf(1)).c_str()), RC_Ok);
    EXPECT_EQ(bench.Run(Device_UpdateFirmware, -7, bench.Save(ImageOf(2)).c_str()), RC_Ok);
    EXPECT_EQ(bench.Run(Device_GNSSFirmwareUpdate, bench.Save(ImageOf(3)).c_str()), RC_Ok);

    const sim::Loaders loaders = bench.Loaders();
    EXPECT_EQ(loaders.mcu.Flashed().at(0).contents, ImageOf(1));
    EXPECT_EQ(loaders.fpga.Flashed(), ImageOf(2));
    EXPECT_EQ(loaders.gnss.Flashed(), ImageOf(3));
}

TEST_P(FirmwareExportsTest, NeedAnInstrumentAndAnImage) {
    for (const auto update :
         {Device_MCUFirmwareUpdate, Device_FPGAFirmwareUpdate, Device_GNSSFirmwareUpdate}) {
        UpdateBench bench;
        const std::string missing = bench.folder.Path() / "missing.bin";
        EXPECT_EQ(bench.Run(update, nullptr), RC_Failed);
        EXPECT_EQ(bench.Run(update, missing.c_str()), RC_FirmwareFileOpenFailed);
        EXPECT_EQ(bench.Transfers(), 0U);
        bench.Unplug();
        EXPECT_EQ(bench.Run(update, missing.c_str()), RC_Failed);
    }
}

VEXO_TEST_ON_USB(FirmwareExportsTest);

}  // namespace
}  // namespace vexo
