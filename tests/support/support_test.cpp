#include <gmock/gmock.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>

#include "support/files.hpp"
#include "support/numeric.hpp"
#include "support/text.hpp"
#include "support/wire.hpp"
#include "tests/harness/scratch_directory.hpp"

namespace vexo::test {
namespace {

namespace fs = std::filesystem;

TEST(Numeric, ConversionIsDefinedForEveryInput) {
    EXPECT_EQ(Truncate<int>(-2.9), -2);
    EXPECT_EQ(Truncate<int>(NAN), 0);
    EXPECT_EQ(Truncate<std::uint8_t>(-0.5), 0);
    EXPECT_EQ(Truncate<std::uint8_t>(300), 255);
    EXPECT_EQ(Truncate<std::int64_t>(0x1p63), INT64_MAX);
    EXPECT_EQ(Truncate<std::int64_t>(-INFINITY), INT64_MIN);
    EXPECT_EQ(Truncate<std::uint64_t>(0x1p63), 1ULL << 63);
    EXPECT_EQ(Nearest<int>(2.5), 3);
    EXPECT_EQ(Nearest<int>(-2.5), -3);
}

TEST(Numeric, ClampTakesTheMinimumForNaNAndForCrossedEnds) {
    EXPECT_EQ((Range{1.0, 2.0}.Clamp(5)), 2.0);
    EXPECT_EQ((Range{1.0, 2.0}.Clamp(NAN)), 1.0);
    EXPECT_EQ((Range{3, 2}.Clamp(9)), 3);
}

TEST(Wire, FieldsAreLittleEndianAtAnyOffset) {
    std::array<std::uint8_t, 7> bytes{};
    const WireWriter write(bytes);
    write(1, std::int16_t{-2});
    write(3, 1.0F);
    EXPECT_THAT(bytes, testing::ElementsAre(0, 0xFE, 0xFF, 0, 0, 0x80, 0x3F));
    EXPECT_EQ(WireReader(bytes).Get<std::uint32_t>(3), 0x3F800000U);
}

TEST(Wire, AccessOutsideTheBytesThrows) {
    std::array<std::uint8_t, 7> bytes{};
    EXPECT_THROW(WireReader(bytes).Get<std::uint32_t>(4), std::out_of_range);
    EXPECT_THROW(WireReader(bytes).Slice(2, SIZE_MAX), std::out_of_range);
    EXPECT_THROW(WireWriter(bytes).Copy(1, bytes), std::out_of_range);
}

TEST(Text, FixedNotationMatchesPrintf) {
    EXPECT_EQ(FormatFixed(100.0 / 3, 2, 6), " 33.33");
    EXPECT_EQ(FormatFixed(1e7, 6), "10000000.000000");
    EXPECT_EQ(FormatFixed(-1.7e308, 1).size(), 312U);
}

constexpr std::uintmax_t kTwoGiB = std::uintmax_t{2} << 30;

TEST(Files, OnlyRegularFilesAreRead) {
    const ScratchDirectory folder;
    const std::string bytes("a\0\r\n", 4);
    EXPECT_EQ(ReadWholeFile(folder.Write("file", bytes), 4), bytes);
    ASSERT_EQ(mkfifo((folder.Path() / "pipe").c_str(), 0600), 0);
    for (const char* name : {"pipe", "absent", "."}) {
        FileRefusal refusal = FileRefusal::kNone;
        EXPECT_FALSE(ReadWholeFile(folder.Path() / name, 4, &refusal)) << name;
        EXPECT_EQ(refusal, FileRefusal::kUnreadable) << name;
        EXPECT_FALSE(BoundedFileSize(folder.Path() / name, 4)) << name;
    }
}

TEST(Files, ALargerFileThanItsKindCanBeIsRefusedUnread) {
    const ScratchDirectory folder;
    const fs::path file = folder.Write("file", "abcd");
    FileRefusal refusal = FileRefusal::kNone;
    EXPECT_FALSE(ReadWholeFile(file, 3, &refusal));
    EXPECT_EQ(refusal, FileRefusal::kTooLarge);
    EXPECT_EQ(BoundedFileSize(file, 4), 4U);
    EXPECT_FALSE(BoundedFileSize(file, 3, &refusal));
    EXPECT_EQ(refusal, FileRefusal::kTooLarge);

    // Reading this one would take seconds, and twice its size in memory.
    const fs::path huge = folder.WriteSparse("huge", "abcd", kTwoGiB);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReadWholeFile(huge, kTwoGiB - 1, &refusal));
    EXPECT_EQ(refusal, FileRefusal::kTooLarge);
    EXPECT_FALSE(BoundedFileSize(huge, kTwoGiB - 1));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
}

TEST(Files, ReplacingKeepsLinksAndPermissionsAndLeavesNothingBehind) {
    const ScratchDirectory folder;
    const fs::path file = folder.Write("file", "old and long");
    const auto permissions = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(file, permissions);
    fs::create_symlink(file, folder.Path() / "link");

    ASSERT_TRUE(ReplaceFile(folder.Path() / "link", "new"));
    EXPECT_EQ(ReadWholeFile(file, 3), "new");
    EXPECT_EQ(fs::status(file).permissions(), permissions);

    EXPECT_FALSE(ReplaceFile(folder.Path() / "absent" / "file", "new"));
    EXPECT_FALSE(ReplaceFile(folder.Path(), "new"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 2);
}

}  // namespace
}  // namespace vexo::test
