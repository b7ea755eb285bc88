// The updates as a host calls them, with their real pauses.
#include "tests/core/firmware/update_rig.hpp"
#include "vexo_api.h"

namespace vexo::test {
namespace {

using FirmwareExportsTest = LinkTest;

TEST_P(FirmwareExportsTest, EachReachesItsOwnLoader) {
    UpdateRig rig;
    EXPECT_EQ(rig.Run(Device_UpdateFirmware, FirmwareTarget_MCU, rig.Save(ImageOf(1)).c_str()), RC_Ok);
    EXPECT_EQ(rig.Run(Device_UpdateFirmware, -7, rig.Save(ImageOf(2)).c_str()), RC_Ok);
    EXPECT_EQ(rig.Run(Device_GNSSFirmwareUpdate, rig.Save(ImageOf(3)).c_str()), RC_Ok);

    const sim::Loaders loaders = rig.Loaders();
    EXPECT_EQ(loaders.mcu.Flashed().at(0).contents, ImageOf(1));
    EXPECT_EQ(loaders.fpga.Flashed(), ImageOf(2));
    EXPECT_EQ(loaders.gnss.Flashed(), ImageOf(3));
}

TEST_P(FirmwareExportsTest, NeedAnInstrumentAndAnImage) {
    for (const auto update :
         {Device_MCUFirmwareUpdate, Device_FPGAFirmwareUpdate, Device_GNSSFirmwareUpdate}) {
        UpdateRig rig;
        const std::string missing = rig.folder.Path() / "missing.bin";
        EXPECT_EQ(rig.Run(update, nullptr), RC_Failed);
        EXPECT_EQ(rig.Run(update, missing.c_str()), RC_FirmwareFileOpenFailed);
        EXPECT_EQ(rig.Transfers(), 0U);
        rig.Unplug();
        EXPECT_EQ(rig.Run(update, missing.c_str()), RC_Failed);
    }
}

VEXO_TEST_ON_USB(FirmwareExportsTest);

}  // namespace
}  // namespace vexo::test
