// Binary forms of the built-in types.
#include "VrelBase/BinaryStream.h"

#include <cstring>

namespace Vrel {
namespace detail {

constexpr std::uint16_t kLongLengthMark = 0xFFFF;

void WriteLength(BinaryStream& stream, std::size_t length) {
    if (length < kLongLengthMark) {
        WriteLittleEndian(stream, static_cast<std::uint16_t>(length));
        return;
    }
    WriteLittleEndian(stream, kLongLengthMark);
    WriteLittleEndian(stream, static_cast<std::uint32_t>(length));
}

std::uint32_t ReadLength(BinaryStream& stream) {
    const auto shortLength = ReadLittleEndian<std::uint16_t>(stream);
    if (shortLength != kLongLengthMark) {
        return shortLength;
    }
    return ReadLittleEndian<std::uint32_t>(stream);
}

}  // namespace detail

namespace {

template <class Float, class Bits>
void WriteFloat(BinaryStream& stream, Float value) {
    static_assert(sizeof(Float) == sizeof(Bits));
    Bits bits;
    std::memcpy(&bits, &value, sizeof bits);
    detail::WriteLittleEndian(stream, bits);
}

template <class Float, class Bits>
Float ReadFloat(BinaryStream& stream) {
    const Bits bits = detail::ReadLittleEndian<Bits>(stream);
    Float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

BinaryStream& operator<<(BinaryStream& stream, bool value) {
    const unsigned char byte = value ? 1 : 0;
    stream.Write(&byte, 1);
    return stream;
}

BinaryStream& operator>>(BinaryStream& stream, bool& value) {
    unsigned char byte = 0;
    stream.Read(&byte, 1);
    value = byte != 0;
    return stream;
}

BinaryStream& operator<<(BinaryStream& stream, float value) {
    WriteFloat<float, std::uint32_t>(stream, value);
    return stream;
}

BinaryStream& operator>>(BinaryStream& stream, float& value) {
    value = ReadFloat<float, std::uint32_t>(stream);
    return stream;
}

BinaryStream& operator<<(BinaryStream& stream, double value) {
    WriteFloat<double, std::uint64_t>(stream, value);
    return stream;
}

BinaryStream& operator>>(BinaryStream& stream, double& value) {
    value = ReadFloat<double, std::uint64_t>(stream);
    return stream;
}

BinaryStream& operator<<(BinaryStream& stream, const std::string& value) {
    detail::WriteLength(stream, value.size());
    if (!value.empty()) {
        stream.Write(value.data(), static_cast<unsigned>(value.size()));
    }
    return stream;
}

BinaryStream& operator<<(BinaryStream& stream, const char* value) {
    return stream << std::string(value != nullptr ? value : "");
}

BinaryStream& operator>>(BinaryStream& stream, std::string& value) {
    const std::uint32_t length = detail::ReadLength(stream);
    value.clear();
    while (value.size() < length) {
        const std::size_t at = value.size();
        const std::size_t step = std::min<std::size_t>(detail::kStringReadStep, length - at);
        value.resize(at + step);
        stream.Read(&value[at], static_cast<unsigned>(step));
    }
    return stream;
}

BinaryStream& operator<<(BinaryStream& stream, const WString& value) {
    detail::WriteLength(stream, value.size());
    if (value.empty()) {
        return stream;
    }
    std::string bytes(value.size() * 2, '\0');
    for (std::size_t i = 0; i < value.size(); ++i) {
        bytes[2 * i] = static_cast<char>(value[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(value[i] >> 8);
    }
    stream.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    return stream;
}

BinaryStream& operator<<(BinaryStream& stream, const WChar* value) {
    return stream << WString(value != nullptr ? value : u"");
}

BinaryStream& operator>>(BinaryStream& stream, WString& value) {
    const std::uint32_t length = detail::ReadLength(stream);
    value.clear();
    std::string bytes;
    while (value.size() < length) {
        const std::size_t step =
            std::min<std::size_t>(detail::kStringReadStep, length - value.size());
        bytes.resize(step * 2);
        stream.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
        for (std::size_t i = 0; i < step; ++i) {
            value += static_cast<WChar>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        }
    }
    return stream;
}

}  // namespace Vrel
