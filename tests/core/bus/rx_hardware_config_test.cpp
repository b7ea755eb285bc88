#include "core/bus/rx_hardware_config.hpp"

#include <gmock/gmock.h>

#include "simulator/bytes.hpp"

namespace vexo::test {
namespace {

TEST(RxHardwareConfig, TheDefaultsOnTheWire) {
    using std::uint32_t, std::uint64_t;
    RxRecordBytes expected{};
    sim::Put<uint32_t>(expected, 16, 0x0004FF00);
    sim::Put<uint32_t>(expected, 24, 0x01FF0100);
    const std::pair<std::size_t, uint64_t> words[] = {
        {32, 300'000'000}, {40, 300'000'000}, {48, 6'000'000'000}, {56, 10'000'000}, {64, 2},    {88, 2000},
        {104, 10'000'000}, {116, 1},          {120, 200'000'000},  {128, 1024},      {132, 800}, {141, 3},
        {142, 1},          {144, 1},          {148, 0x3F800000},   {152, 800},       {156, 16},  {160, 50},
        {164, 3},          {168, 2048}};
    for (const auto& [offset, value] : words) sim::Put(expected, offset, value);
    EXPECT_EQ(Encode(Device_InitHardwareConfigDefaults()), expected);
}

TEST(RxHardwareConfig, AModeLeavesTheBytesThatItDoesNotHave) {
    RxHardwareConfig record{};
    record.mode_settings.fill(0xAA);
    record.Store(IqStreamSettings{.data_format = 1, .correction = {2, {3, 4}, 5, {6, 7, -1}}});
    const RxRecordBytes bytes = Encode(record);
    EXPECT_THAT(std::vector(&bytes[140], &bytes[153]),
                testing::ElementsAre(1, 0xAA, 2, 5, 6, 0, 7, 0, 0xFF, 0xFF, 3, 4, 0xAA));
}

}  // namespace
}  // namespace vexo::test
