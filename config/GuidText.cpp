#include "appconfig/GuidText.h"

#include <sys/random.h>

#include <cctype>
#include <cstdio>

namespace App {

namespace {

// The digits' order: Data1, Data2 and Data3 most significant byte first, then Data4.
platform::GUID FromBytes(const std::uint8_t* bytes) {
    platform::GUID guid{};
    guid.Data1 = (static_cast<std::uint32_t>(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) |
                 bytes[3];
    guid.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) {
        guid.Data4[i] = bytes[8 + i];
    }
    return guid;
}

}  // namespace

std::string GuidToText(const platform::GUID& guid) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

bool TextToGuid(const std::string& text, platform::GUID& guid) {
    // Positions of the 32 digits in "{8-4-4-4-12}".
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-') {
        return false;
    }
    std::uint8_t bytes[16];
    std::size_t n = 0;
    for (std::size_t i = 1; i < 37; ++i) {
        if (text[i] == '-') {
            continue;
        }
        const unsigned char high = static_cast<unsigned char>(text[i]);
        const unsigned char low = static_cast<unsigned char>(text[i + 1]);
        if (!std::isxdigit(high) || !std::isxdigit(low)) {
            return false;
        }
        bytes[n++] = static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16));
        ++i;
    }
    if (n != 16) {
        return false;
    }
    guid = FromBytes(bytes);
    return true;
}

bool NewGuid(platform::GUID& guid) {
    std::uint8_t bytes[16];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        return false;
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    guid = FromBytes(bytes);
    return true;
}

}  // namespace App
