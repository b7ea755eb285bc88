/*
 * Pins the byte layout of the encoded receiver record: the offset and width of its fields, and the
 * bytes that a mode must not touch. One test compares the whole default record, the other a
 * stretch of the mode settings after one mode was stored.
 */
#include "core/bus/rx_hardware_config.hpp"

#include <gmock/gmock.h>

#include "simulator/bytes.hpp"

namespace vexo::test {
namespace {

// Each field at its own width, as the record's documentation lists them. Every other byte is zero.
TEST(RxHardwareConfig, TheDefaultsOnTheWire) {
    RxRecordBytes expected{};
    const auto put_bytes = [&](std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
        std::ranges::copy(bytes, expected.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    put_bytes(16, {0x00, 0xFF, 0x04, 0x00});
    put_bytes(24, {0x00, 0x01, 0xFF, 0x01});
    sim::Put<std::int64_t>(expected, 32, 300'000'000);
    sim::Put<std::int64_t>(expected, 40, 300'000'000);
    sim::Put<std::int64_t>(expected, 48, 6'000'000'000);
    sim::Put<std::uint64_t>(expected, 56, 10'000'000);
    sim::Put<std::uint8_t>(expected, 64, 2);
    sim::Put<std::uint64_t>(expected, 88, 2000);
    sim::Put<std::uint64_t>(expected, 104, 10'000'000);
    sim::Put<std::uint32_t>(expected, 116, 1);
    sim::Put<std::int64_t>(expected, 120, 200'000'000);
    sim::Put<std::uint32_t>(expected, 128, 1024);
    sim::Put<std::uint32_t>(expected, 132, 800);
    sim::Put<std::uint8_t>(expected, 141, 3);
    sim::Put<std::uint16_t>(expected, 142, 1);
    sim::Put<std::uint16_t>(expected, 144, 1);
    sim::Put<float>(expected, 148, 1.0F);
    sim::Put<std::uint32_t>(expected, 152, 800);
    sim::Put<std::uint32_t>(expected, 156, 16);
    sim::Put<std::uint32_t>(expected, 160, 50);
    sim::Put<std::uint32_t>(expected, 164, 3);
    sim::Put<std::uint32_t>(expected, 168, 2048);
    // Comparing whole records means that a value at a wrong offset or width fails, and so does a
    // stray byte between fields.
    EXPECT_EQ(Encode(Device_InitHardwareConfigDefaults()), expected);
}

TEST(RxHardwareConfig, AModeLeavesTheBytesThatItDoesNotHave) {
    RxHardwareConfig record{};
    // The filler makes an untouched byte visible, which a zero would not.
    record.mode_settings.fill(0xAA);
    record.Store(IqStreamSettings{.data_format = 1, .correction = {2, {3, 4}, 5, {6, 7, -1}}});
    const RxRecordBytes bytes = Encode(record);
    // The wire order differs from the order of the initialiser: 5 comes before the pair 3, 4. The
    // values 6, 7 and -1 take two bytes each, low byte first, so -1 shows as 0xFF, 0xFF. Bytes 141
    // and 152 keep the filler.
    EXPECT_THAT(std::vector(&bytes[140], &bytes[153]),
                testing::ElementsAre(1, 0xAA, 2, 5, 6, 0, 7, 0, 0xFF, 0xFF, 3, 4, 0xAA));
}

}  // namespace
}  // namespace vexo::test
