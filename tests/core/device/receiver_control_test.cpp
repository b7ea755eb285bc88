#include "core/device/receiver_control.hpp"

#include <gmock/gmock.h>

#include "api/device_object.hpp"
#include "tests/harness/rig.hpp"

namespace vexo::test {
namespace {

using testing::ElementsAre;

using ReceiverControlTest = OpenDeviceTest;

TEST_P(ReceiverControlTest, ARecordOfNoKnownOutputIsLoadedButNeverStarted) {
    DeviceCore& core = (**rig_.Handle()).core;
    for (const std::uint8_t kind : {std::uint8_t{5}, std::uint8_t{255}}) {
        SCOPED_TRACE(kind);
        rig_.Log().Clear();
        core.rx_config.output_kind = static_cast<OutputKind>(kind);
        EXPECT_EQ(Device_ConfigureAndStart(core), RC_InvalidConfiguration);
        EXPECT_THAT(rig_.Log().Summary(),
                    ElementsAre("instruction 7(0)", "instruction 2(0)", "query 5x1", "prepare start"));
        EXPECT_EQ(rig_.Log().LastSent(sim::kConfigureRx)[15], kind);
    }
}

VEXO_TEST_ON_BOTH_LINKS(ReceiverControlTest);

}  // namespace
}  // namespace vexo::test
