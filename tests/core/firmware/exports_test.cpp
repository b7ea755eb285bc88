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

TEST_P(FirmwareExportsTest, NeedAnInstrumentAndAnImageFitToSend) {
    for (const auto update :
         {Device_MCUFirmwareUpdate, Device_FPGAFirmwareUpdate, Device_GNSSFirmwareUpdate}) {
        UpdateRig rig;
        // An empty image would have the loader start and finish with nothing in between. The large one is
        // more than any instrument's flash holds, and takes no room.
        const std::string unfit[] = {rig.folder.Path() / "missing.bin", rig.Save(ImageOf(0), "empty.bin"),
                                     rig.folder.WriteSparse("huge.bin", "", std::uintmax_t{2} << 30)};
        EXPECT_EQ(rig.Run(update, nullptr), RC_Failed);

        // The image is looked at before the instrument is.
        rig.Unplug();
        for (const std::string& path : unfit) {
            EXPECT_EQ(rig.Run(update, path.c_str()), RC_FirmwareFileOpenFailed) << path;
        }
        EXPECT_EQ(rig.Run(update, rig.Save(ImageOf(1)).c_str()), RC_Failed);
    }

    // An image as large as its loader takes is read and goes on to the instrument, which here is missing; a
    // byte more and it is refused. Both take no room.
    constexpr std::uintmax_t kMiB = 1 << 20;
    const std::pair<std::int32_t (*)(std::uint32_t, const char*), std::uintmax_t> bounds[] = {
        {Device_MCUFirmwareUpdate, 16 * kMiB},
        {Device_FPGAFirmwareUpdate, 64 * kMiB},
        {Device_GNSSFirmwareUpdate, 16 * kMiB},
    };
    for (const auto& [update, most_bytes] : bounds) {
        SCOPED_TRACE(most_bytes);
        UpdateRig rig;
        rig.Unplug();
        const std::string largest = rig.folder.WriteSparse("largest.bin", "image", most_bytes);
        const std::string larger = rig.folder.WriteSparse("larger.bin", "image", most_bytes + 1);
        EXPECT_EQ(rig.Run(update, largest.c_str()), RC_Failed);
        EXPECT_EQ(rig.Run(update, larger.c_str()), RC_FirmwareFileOpenFailed);
    }
    for (const auto update :
         {Device_MCUFirmwareUpdate, Device_FPGAFirmwareUpdate, Device_GNSSFirmwareUpdate}) {
        UpdateRig rig;
        const std::string unfit[] = {rig.Save(ImageOf(0), "empty.bin"),
                                     rig.folder.WriteSparse("huge.bin", "", std::uintmax_t{2} << 30)};
        for (const std::string& path : unfit) {
            EXPECT_EQ(rig.Run(update, path.c_str()), RC_FirmwareFileOpenFailed) << path;
        }
        EXPECT_EQ(rig.Transfers(), 0U);
    }
}

VEXO_TEST_ON_USB(FirmwareExportsTest);

}  // namespace
}  // namespace vexo::test
