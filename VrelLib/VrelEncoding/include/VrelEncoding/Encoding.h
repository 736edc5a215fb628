// Encodings over stream buffers (Base64), the counted bases that encodings, ciphers and digests
// share, and the library's exception. A codec keeps no state: one object may serve any number
// of threads at once.
#pragma once

#include <cstdint>

#include "VrelBase/BaseException.h"
#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/RefCount.h"

namespace VrelEncoding {

class EncodingException : public Vrel::ExceptionPattern<EncodingException, Vrel::Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// The text of the library's one message ("An error occurred while encrypting the data.").
Vrel::WString EncodingErrorText();

class BaseEncoding : public Vrel::CountedObject<BaseEncoding> {
public:
    BaseEncoding() = default;
    BaseEncoding(const BaseEncoding&) = default;
    BaseEncoding& operator=(const BaseEncoding&) { return *this; }
    virtual ~BaseEncoding() = default;

    virtual void Encode(Vrel::BinaryStreamBuf& input, Vrel::BinaryStreamBuf& output) const = 0;
    virtual void Decode(Vrel::BinaryStreamBuf& input, Vrel::BinaryStreamBuf& output) const = 0;

private:
    friend class Vrel::CountedObject<BaseEncoding>;
    Vrel::SPRefCounter m_refCount;
};

// Base64 in one unbroken line, "=" as padding; no line breaks are written or accepted.
class Base64Codec : public BaseEncoding {
public:
    static const char* const ms_pBase64Chars;

    // Reads the input from its current position to its end.
    void Encode(Vrel::BinaryStreamBuf& input, Vrel::BinaryStreamBuf& output) const override;
    // Throws EncodingException on bad input; the chunks before the bad one are already written.
    void Decode(Vrel::BinaryStreamBuf& input, Vrel::BinaryStreamBuf& output) const override;

    std::uint32_t CharsNeededToEncode(std::uint32_t bytes) const;
    std::uint32_t BytesNeededToDecode(std::uint32_t characters, std::uint32_t padding) const;

private:
    unsigned char Base64Index(char c, bool paddingAllowed) const;
    std::uint32_t EncodeQuadBytes(std::uint32_t value) const;
    std::uint32_t DecodeQuadBytes(std::uint32_t characters, bool paddingAllowed) const;
    std::uint32_t CountEqualSigns(const char* buffer, std::uint32_t length) const;
};

}  // namespace VrelEncoding
