#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexo {

// The bytes of a regular file, or nothing if they cannot all be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Creates or replaces a file so that, whatever stops the process, it holds either its old contents or
// all of the new ones. An existing file keeps its permissions, and one that may not be written is refused.
[[nodiscard]] bool ReplaceFile(const std::filesystem::path& path, std::string_view contents);

// The folder that this library was loaded from, and that of the running program. Empty if unknown.
std::filesystem::path LibraryDirectory();
std::filesystem::path ExecutableDirectory();

}  // namespace vexo
