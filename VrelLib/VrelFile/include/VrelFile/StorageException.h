// The errors of the compound-document and property-set readers, all under OLE::OLEException
// and raised with an empty text: the class tells the failure. Exception objects are values.
#pragma once

#include "VrelFile/FileException.h"

namespace VrelFile::OLE {

// The buffer is shorter than a header or does not start with a compound-file signature.
class NotAStorageOLEException
    : public Vrel::ExceptionPattern<NotAStorageOLEException, OLEException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// The header's byte-order mark or sector sizes are out of range.
class CorruptedStorageOLEException
    : public Vrel::ExceptionPattern<CorruptedStorageOLEException, OLEException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class StorageNotFoundOLEException
    : public Vrel::ExceptionPattern<StorageNotFoundOLEException, OLEException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class StreamNotFoundOLEException
    : public Vrel::ExceptionPattern<StreamNotFoundOLEException, OLEException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// The stream's header is not that of a version 0 property set.
class NotAPropertyStorageOLEException
    : public Vrel::ExceptionPattern<NotAPropertyStorageOLEException, OLEException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// The stream ends inside the property set's header or section list.
class CorruptedPropertyStorageOLEException
    : public Vrel::ExceptionPattern<CorruptedPropertyStorageOLEException, OLEException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

}  // namespace VrelFile::OLE
