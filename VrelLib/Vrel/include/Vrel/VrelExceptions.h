// The exceptions of the generic library: LogException and FatalException for callers, and the
// date exceptions that every failing date operation throws. Values, no shared state.
#pragma once

#include "VrelBase/BaseException.h"

namespace Vrel {

class LogException : public ExceptionPattern<LogException, Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class DateTimeException : public ExceptionPattern<DateTimeException, Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class DateTimeInvalidException
    : public ExceptionPattern<DateTimeInvalidException, DateTimeException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class FatalException : public ExceptionPattern<FatalException, Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

}  // namespace Vrel
