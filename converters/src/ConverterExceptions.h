// The failures of a conversion: one family under DudovOduvuzaruvNS::Exception whose class alone
// decides the result code of the flat entry points (DocFiltersExports.cpp). Exception objects
// are values; a copy keeps the text only.
#pragma once

#include "VrelBase/BaseException.h"

namespace DudovOduvuzaruvNS {

// Root of the family.
class Exception : public Vrel::ExceptionPattern<Exception, Vrel::Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// An error that ends the conversion.
class FatalException : public Vrel::ExceptionPattern<FatalException, Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// The document is encrypted.
class EncryptedDocumentException
    : public Vrel::ExceptionPattern<EncryptedDocumentException, FatalException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// The document is damaged.
class CorruptedDocumentException
    : public Vrel::ExceptionPattern<CorruptedDocumentException, FatalException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// The format version is not handled.
class UnsupportedVersionException
    : public Vrel::ExceptionPattern<UnsupportedVersionException, FatalException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// The document's character set is not handled.
class UnsupportedCharsetException
    : public Vrel::ExceptionPattern<UnsupportedCharsetException, FatalException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// The document forbids copying its content.
class CopyProtectedDocumentException
    : public Vrel::ExceptionPattern<CopyProtectedDocumentException, FatalException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// A conversion was started without an output device.
class NoOutputDeviceException
    : public Vrel::ExceptionPattern<NoOutputDeviceException, FatalException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// The caller's stop flag was set.
class StopException : public Vrel::ExceptionPattern<StopException, FatalException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// An error in one part of a document.
class ErrorException : public Vrel::ExceptionPattern<ErrorException, Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// An output device reached its maximum size.
class OverflowException : public Vrel::ExceptionPattern<OverflowException, ErrorException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// A warning.
class WarningException : public Vrel::ExceptionPattern<WarningException, Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

}  // namespace DudovOduvuzaruvNS
