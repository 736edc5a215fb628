// Typed values on a byte-stream buffer, little-endian, no padding and no tags; strings carry a
// length prefix of 2 bytes, or 0xFFFF and 4 bytes for 65,535 characters and more.
// Not synchronised: a stream belongs to one thread.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "VrelBase/BinaryStreamBuf.h"

namespace Vrel {

class BaseBinaryStream {
public:
    virtual ~BaseBinaryStream() = default;
};

template <class Offset>
class BinaryStreamT : public BaseBinaryStream {
public:
    BinaryStreamT(BinaryStreamBufT<Offset>* buffer, bool ownsBuffer)
        : m_ownsBuffer(ownsBuffer), m_buffer(buffer) {}
    BinaryStreamT(BinaryStreamBufT<Offset>& buffer) : m_ownsBuffer(false), m_buffer(&buffer) {}
    BinaryStreamT(const BinaryStreamT&) = delete;
    BinaryStreamT& operator=(const BinaryStreamT&) = delete;
    ~BinaryStreamT() override {
        if (m_ownsBuffer) {
            delete m_buffer;
        }
    }

    virtual Offset Put(const void* data, Offset size) { return m_buffer->Put(data, size); }
    virtual Offset Get(void* data, Offset size) { return m_buffer->Get(data, size); }
    virtual Offset Write(const void* data, Offset size) { return m_buffer->Write(data, size); }
    virtual Offset Read(void* data, Offset size) { return m_buffer->Read(data, size); }
    virtual BinaryStreamBufT<Offset>* GetBuffer() { return m_buffer; }

private:
    bool m_ownsBuffer;
    BinaryStreamBufT<Offset>* m_buffer;
};

using BinaryStream = BinaryStreamT<unsigned>;

template <class Offset>
Offset BinaryStreamBufT<Offset>::Copy(BinaryStreamT<Offset>& destination, Offset bytes) {
    return Copy(static_cast<BaseBinaryStreamBuf&>(*destination.GetBuffer()), bytes);
}

namespace detail {

// Strings are read in steps of this many characters, so that a damaged length prefix never
// makes the reader allocate more than the data that is really there.
constexpr std::uint32_t kStringReadStep = 64 * 1024;

template <class Value>
void WriteLittleEndian(BinaryStream& stream, Value value) {
    using Unsigned = std::make_unsigned_t<Value>;
    auto bits = static_cast<Unsigned>(value);
    unsigned char bytes[sizeof(Value)];
    for (std::size_t i = 0; i < sizeof(Value); ++i) {
        bytes[i] = static_cast<unsigned char>(bits & 0xFF);
        bits = static_cast<Unsigned>(bits >> 4 >> 4);
    }
    stream.Write(bytes, sizeof(Value));
}

template <class Value>
Value ReadLittleEndian(BinaryStream& stream) {
    using Unsigned = std::make_unsigned_t<Value>;
    unsigned char bytes[sizeof(Value)];
    stream.Read(bytes, sizeof(Value));
    Unsigned bits = 0;
    for (std::size_t i = sizeof(Value); i > 0; --i) {
        bits = static_cast<Unsigned>((bits << 4 << 4) | bytes[i - 1]);
    }
    return static_cast<Value>(bits);
}

void WriteLength(BinaryStream& stream, std::size_t length);
std::uint32_t ReadLength(BinaryStream& stream);

}  // namespace detail

// Integers of 1, 2 and 4 bytes (and 8 for 64-bit values), little-endian.
template <class Value,
          std::enable_if_t<std::is_integral_v<Value> && !std::is_same_v<Value, bool>, int> = 0>
BinaryStream& operator<<(BinaryStream& stream, Value value) {
    detail::WriteLittleEndian(stream, value);
    return stream;
}

template <class Value,
          std::enable_if_t<std::is_integral_v<Value> && !std::is_same_v<Value, bool>, int> = 0>
BinaryStream& operator>>(BinaryStream& stream, Value& value) {
    value = detail::ReadLittleEndian<Value>(stream);
    return stream;
}

BinaryStream& operator<<(BinaryStream& stream, bool value);
BinaryStream& operator>>(BinaryStream& stream, bool& value);
BinaryStream& operator<<(BinaryStream& stream, float value);
BinaryStream& operator>>(BinaryStream& stream, float& value);
BinaryStream& operator<<(BinaryStream& stream, double value);
BinaryStream& operator>>(BinaryStream& stream, double& value);
BinaryStream& operator<<(BinaryStream& stream, const std::string& value);
BinaryStream& operator<<(BinaryStream& stream, const char* value);
BinaryStream& operator>>(BinaryStream& stream, std::string& value);
BinaryStream& operator<<(BinaryStream& stream, const WString& value);
BinaryStream& operator<<(BinaryStream& stream, const WChar* value);
BinaryStream& operator>>(BinaryStream& stream, WString& value);

}  // namespace Vrel
