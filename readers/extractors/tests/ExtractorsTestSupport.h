// Fixtures and small helpers of the extractor tests: the built libraries' folder, fixture
// files, and memory streams as IStream interfaces.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Zem/ErrorLog.h"
#include "platform/Utf16.h"
#include "readers/extractors/ConversionTools.h"
#include "vcl/Stream.h"

namespace ExtractorsTest {

inline std::string Fixture(const std::string& name) {
    return std::string(VREL_EXTRACTORS_TESTDATA) + "/" + name;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void Fill(vcl::TMemoryStream& stream, const std::string& bytes) {
    stream.Clear();
    stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    stream.SetPosition(0);
}

inline std::string Bytes(vcl::TMemoryStream& stream) {
    return std::string(static_cast<const char*>(stream.Memory()),
                       static_cast<std::size_t>(stream.GetSize()));
}

// The 16-bit little-endian bytes of a UTF-8 text.
inline std::string WideBytes(const std::string& utf8) {
    const std::u16string wide = platform::Utf8ToUtf16(utf8);
    std::string bytes;
    for (char16_t unit : wide) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

inline std::string Utf8OfWideBytes(const std::string& bytes) {
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return platform::Utf16ToUtf8(wide);
}

// The newest line of the error log, empty when there is none.
inline std::string LastLogLine() {
    vcl::TStringList lines;
    const std::int32_t count = Zem::GetErrorLog(lines);
    return count > 0 && lines.GetCount() > 0 ? lines.Get(lines.GetCount() - 1) : std::string();
}

// Points the process-wide binding at the built libraries.
inline void UseBuiltLibraries() {
    Readers::GetConversionTools().SetLibraryFolder(VREL_LIBRARY_FOLDER);
}

}  // namespace ExtractorsTest
