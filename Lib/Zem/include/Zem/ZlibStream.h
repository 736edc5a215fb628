// ZS compressed streams: the signature "ZS", version 1 and a reserved 0 byte, then one zlib
// stream (RFC 1950) of the content, with no length field. Used for the saved queue, cached
// thumbnails, stored message content and the updater's component files.
//
//   offset  size  content
//   0       2     "ZS" (5A 53)
//   2       1     version 1
//   3       1     reserved 0
//   4       rest  zlib stream at the default level
//
// Not thread-safe: the streams belong to the caller's thread.
#pragma once

#include <string>

#include "vcl/Exception.h"
#include "vcl/Stream.h"

namespace Zem {

class EZlibError : public vcl::ExceptionT<EZlibError, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EZlibError";
    using ExceptionT::ExceptionT;
};
class EZCompressionError : public vcl::ExceptionT<EZCompressionError, EZlibError> {
public:
    static constexpr char kClassName[] = "EZCompressionError";
    using ExceptionT::ExceptionT;
};
// Damaged or truncated zlib data after a valid header.
class EZDecompressionError : public vcl::ExceptionT<EZDecompressionError, EZlibError> {
public:
    static constexpr char kClassName[] = "EZDecompressionError";
    using ExceptionT::ExceptionT;
};

// Moves to position 0 and writes the four header bytes.
void WriteZlibStreamHeader(vcl::TStream& stream);
// True with the position at 4 when the stream starts with the header; otherwise the position
// is restored and false returned.
bool ReadZlibStreamHeader(vcl::TStream& stream);
// The header at the start of target, then source from its position to its end, compressed.
bool ZlibCompressStream(vcl::TStream& source, vcl::TStream& target);
bool ZlibCompressFile(const std::string& fileName, vcl::TStream& target);
// False, with neither stream changed, when source has no header.
bool ZlibDecompressStream(vcl::TStream& source, vcl::TStream& target);
// Creates (or replaces) the file and decompresses into it.
bool ZlibDecompressToFile(vcl::TStream& source, const std::string& fileName);

}  // namespace Zem
