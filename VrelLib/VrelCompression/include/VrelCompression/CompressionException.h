// The exception that the compression library's codecs and compressed buffers raise; every
// failure of the library is caught as this class (or as Vrel::Exception).
// Exceptions are plain values: no shared state, any thread.
#pragma once

#include "VrelBase/BaseException.h"

namespace VrelCompression {

class CompressionException : public Vrel::ExceptionPattern<CompressionException, Vrel::Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

}  // namespace VrelCompression
