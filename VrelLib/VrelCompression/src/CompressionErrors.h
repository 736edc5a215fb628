// The library's own failures, internal to it: callers outside catch them as
// CompressionException. All carry an empty text. Plain values, any thread.
#pragma once

#include "VrelCompression/CompressionException.h"

namespace VrelCompression {

// An LZW table size outside 4,096..65,536.
class CompressionInvalidTableSizeException
    : public Vrel::ExceptionPattern<CompressionInvalidTableSizeException, CompressionException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// A driver found no input at all, or LZW data ended before its first whole code.
class CompressionEmptyInputStreamException
    : public Vrel::ExceptionPattern<CompressionEmptyInputStreamException, CompressionException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// LZW data that cannot be decoded.
class CompressionCorruptedStreamException
    : public Vrel::ExceptionPattern<CompressionCorruptedStreamException, CompressionException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// A zlib level outside 1..9 given to a stream constructor.
class CompressionInvalidCompressionLevelException
    : public Vrel::ExceptionPattern<CompressionInvalidCompressionLevelException,
                                    CompressionException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

}  // namespace VrelCompression
