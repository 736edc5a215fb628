// The exceptions of the B-tree library, rooted in BTreeException; their texts come from the
// library's message table, or are the fixed English findings of the tree's validation.
// No shared state: exception objects are values.
#pragma once

#include "VrelBase/BaseException.h"

namespace VrelBTree {

class BTreeException : public Vrel::ExceptionPattern<BTreeException, Vrel::Exception> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class BTreeReadOnlyException
    : public Vrel::ExceptionPattern<BTreeReadOnlyException, BTreeException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class BTreeNotEnoughDiskSpaceException
    : public Vrel::ExceptionPattern<BTreeNotEnoughDiskSpaceException, BTreeException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class BTreeInvalidPageSizeException
    : public Vrel::ExceptionPattern<BTreeInvalidPageSizeException, BTreeException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class BTreeRecordTooLargeException
    : public Vrel::ExceptionPattern<BTreeRecordTooLargeException, BTreeException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

class BTreeInvalidVersionException
    : public Vrel::ExceptionPattern<BTreeInvalidVersionException, BTreeException> {
public:
    using ExceptionPattern::ExceptionPattern;
};

}  // namespace VrelBTree
