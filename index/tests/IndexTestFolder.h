// A fresh private folder per test under the build's temporary space, removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "vreltest/TempFolder.h"

namespace IndexEngine::testing {

// The tests' private folder (File() names a file inside it).
using TempFolder = vreltest::TempFolder;

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

}  // namespace IndexEngine::testing
