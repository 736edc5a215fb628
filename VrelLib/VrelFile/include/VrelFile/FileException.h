// The exceptions of the file library: every failure of its files, buffers, mapped files and
// paths is a FileException; OLEException is the root of the compound-file errors.
// No shared state: exception objects are values.
#pragma once

#include "VrelBase/BaseException.h"

namespace VrelFile {

// Gives each kind of file failure its own type, so that a handler can pick one kind or take them
// together through this base. A class passes itself and its parent to ExceptionPattern and
// inherits the pattern's constructors, adding no members. A new error follows the same form and
// must name itself as the first argument, not the class it was copied from. The second argument
// decides which handlers see it.
class FileException : public Vrel::ExceptionPattern<FileException, Vrel::Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class FileCannotOpenException
    : public Vrel::ExceptionPattern<FileCannotOpenException, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class FileAccessDeniedException
    : public Vrel::ExceptionPattern<FileAccessDeniedException, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class SharingViolationException
    : public Vrel::ExceptionPattern<SharingViolationException, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class FilePermissionDeniedException
    : public Vrel::ExceptionPattern<FilePermissionDeniedException, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// Sits one level deeper than its neighbours: a handler for FilePermissionDeniedException also
// receives write errors, so a handler for this type has to come before it.
class WriteErrorException
    : public Vrel::ExceptionPattern<WriteErrorException, FilePermissionDeniedException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class FileCannotDeleteException
    : public Vrel::ExceptionPattern<FileCannotDeleteException, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

// CFileT::Seek throws this directly, before the system call, so the position is unchanged and no
// system error code is involved.
class SeekOutOfRangeException
    : public Vrel::ExceptionPattern<SeekOutOfRangeException, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class FileCannotCreateException
    : public Vrel::ExceptionPattern<FileCannotCreateException, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class FileCannotCopyException
    : public Vrel::ExceptionPattern<FileCannotCopyException, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class FileCannotMoveException
    : public Vrel::ExceptionPattern<FileCannotMoveException, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class FileCannotSetAttributes
    : public Vrel::ExceptionPattern<FileCannotSetAttributes, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class CannotRetrieveServerException
    : public Vrel::ExceptionPattern<CannotRetrieveServerException, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class CannotListAllFilesException
    : public Vrel::ExceptionPattern<CannotListAllFilesException, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class DriveDoesNotExistException
    : public Vrel::ExceptionPattern<DriveDoesNotExistException, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class InvalidPathException : public Vrel::ExceptionPattern<InvalidPathException, FileException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

namespace OLE {

// Derives from Vrel::Exception and not from FileException, so a handler for FileException does not
// catch it; code that meets both kinds needs two handlers or one for the common root.
class OLEException : public Vrel::ExceptionPattern<OLEException, Vrel::Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

}  // namespace OLE

}  // namespace VrelFile
