#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "simulator/files.hpp"

namespace vexo::test {

// A folder of the test's own, removed with all that is in it.
class ScratchDirectory {
public:
    ScratchDirectory() {
        std::string name = std::filesystem::temp_directory_path() / "vexo-test-XXXXXX";
        if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make " + name);
        path_ = name;
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& Path() const { return path_; }

    std::filesystem::path Write(const std::string& name, std::string_view contents) const {
        sim::WriteFile(path_ / name, contents);
        return path_ / name;
    }

    // `contents`, then a hole up to `bytes`, which costs no room on the disk and reads as zeros.
    std::filesystem::path WriteSparse(const std::string& name, std::string_view contents,
                                      std::uintmax_t bytes) const {
        const std::filesystem::path path = Write(name, contents);
        std::filesystem::resize_file(path, bytes);
        return path;
    }

private:
    std::filesystem::path path_;
};

}  // namespace vexo::test
