#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexo {

// Why a file was not read.
enum class FileRefusal { kNone, kUnreadable, kTooLarge };

// The bytes of a regular file of at most `most_bytes`, or nothing, with the reason in `refusal`. A larger
// file is refused before any of it is read, and one that grows meanwhile is read only as far as it was long.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::uintmax_t most_bytes,
                                         FileRefusal* refusal = nullptr);

// The size of a regular file of at most `most_bytes`, for a reader that takes it a piece at a time and so
// reads no further than that size. Nothing, with the reason in `refusal`, as for ReadWholeFile().
std::optional<std::uintmax_t> BoundedFileSize(const std::filesystem::path& path, std::uintmax_t most_bytes,
                                              FileRefusal* refusal = nullptr);

// Creates or replaces a file so that, whatever stops the process, it holds either its old contents or
// all of the new ones. An existing file keeps its permissions, and one that may not be written is refused.
[[nodiscard]] bool ReplaceFile(const std::filesystem::path& path, std::string_view contents);

// The folder that this library was loaded from, and that of the running program. Empty if unknown.
std::filesystem::path LibraryDirectory();
std::filesystem::path ExecutableDirectory();

}  // namespace vexo
