/*
 * Replaces a file's contents byte for byte, flushing before the check so that a failed write
 * throws here instead of passing unnoticed in the destructor.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace vexo::sim {

inline void WriteFile(const std::filesystem::path& path, std::string_view contents) {
    std::ofstream file(path, std::ios::binary);
    if (!(file << contents << std::flush)) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace vexo::sim
