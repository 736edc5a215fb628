// The conversion functions: the byte charsets (one table of 256 characters each) and the
// Unicode forms.
#pragma once

#include <cstdint>

#include "VrelCharset/Charset.h"

namespace VrelCharset::Conv::detail {

// The type of every conversion function, for declaring them.
using Conversion = void(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
                        unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten,
                        bool useCharacterMapping, bool singleCharacter);

// The reader and the writer below require this to be true, so test it before calling either with a
// charset picked at run time.
bool IsByteCharset(Vrel::CHARSET charset);
// For a charset of which IsByteCharset is true.
void ReadByteCharset(Vrel::CHARSET charset, const unsigned char* in, std::uint32_t inLength,
                     std::uint32_t& inUsed, unsigned char* out, std::uint32_t outLength,
                     std::uint32_t& outWritten, bool singleCharacter);
// Converts the wide form back to table bytes, under the same precondition as the reader.
void WriteByteCharset(Vrel::CHARSET charset, const unsigned char* in, std::uint32_t inLength,
                      std::uint32_t& inUsed, unsigned char* out, std::uint32_t outLength,
                      std::uint32_t& outWritten, bool useCharacterMapping, bool singleCharacter);

// Fixes the charset at compile time, so the result has the signature of Conversion and can be
// stored as a plain function pointer. The mapping flag stays unnamed because ReadByteCharset takes
// none.
template <Vrel::CHARSET Charset>
void ReadBytes(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
               unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten, bool,
               bool singleCharacter) {
    ReadByteCharset(Charset, in, inLength, inUsed, out, outLength, outWritten, singleCharacter);
}

// The opposite direction to ReadBytes; here the mapping flag is passed on.
template <Vrel::CHARSET Charset>
void WriteBytes(const unsigned char* in, std::uint32_t inLength, std::uint32_t& inUsed,
                unsigned char* out, std::uint32_t outLength, std::uint32_t& outWritten,
                bool useCharacterMapping, bool singleCharacter) {
    WriteByteCharset(Charset, in, inLength, inUsed, out, outLength, outWritten, useCharacterMapping,
                     singleCharacter);
}

// The Unicode forms.
Conversion CopyBytes;
// Read functions produce the wide form and Write functions consume it, so a Read and a Write can
// be chained.
Conversion ReadUcs2Le;
Conversion WriteUcs2Le;
Conversion ReadUcs2;
Conversion WriteUcs2;
Conversion ReadUcs2Be;
Conversion WriteUcs2Be;
Conversion ReadUcs4;
Conversion WriteUcs4;
Conversion ReadUtf8;
Conversion WriteUtf8;
Conversion ReadUtf16;
Conversion WriteUtf16;
// Joins two external charsets without the wide form between them, so it belongs to no Read and
// Write pair; FastConversionFunction returns it.
Conversion Cp1252ToUtf8;

}  // namespace VrelCharset::Conv::detail
