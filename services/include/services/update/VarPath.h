// Path variables of update descriptions: "*NAME*" tokens resolved from the environment, the
// root folders of installed applications, the shell folders, the common folders and registry
// values. Paths come back with "/" separators.
// Thread-safe: reads the environment and the registry only.
#pragma once

#include <string>

#include "Zem/ZemException.h"

namespace Services::Update {

class EVarPathException : public Zem::ZemExceptionT<EVarPathException, Zem::EZemException> {
public:
    static constexpr char kClassName[] = "EVarPathException";
    using ExceptionT::ExceptionT;
};
class EInvalidPathException : public Zem::ZemExceptionT<EInvalidPathException, EVarPathException> {
public:
    static constexpr char kClassName[] = "EInvalidPathException";
    using ExceptionT::ExceptionT;
};
class EInvalidMaskException : public Zem::ZemExceptionT<EInvalidMaskException, EVarPathException> {
public:
    static constexpr char kClassName[] = "EInvalidMaskException";
    using ExceptionT::ExceptionT;
};

// Every token replaced by its value with a trailing "/". A star without a closing star raises
// EInvalidMaskException ("Bad mask"); a name without a value, and a value that brings back a
// token already replaced (which would never end), EInvalidPathException ("Unable to Replace
// Var Path " and the name).
std::string ExpandVarPath(const std::string& path);

// The value of one variable name; empty when none.
std::string VarPathValue(const std::string& name);

}  // namespace Services::Update
