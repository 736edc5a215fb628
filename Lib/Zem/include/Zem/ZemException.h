// The exception roots of the core class library: EZemException, and EZemWindowsError for
// errors that carry a system error code (its message names the class and the code).
// Thread-safe as values.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/Exception.h"

namespace Zem {

class EZemException : public vcl::ExceptionT<EZemException, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EZemException";
    using ExceptionT::ExceptionT;
};

class EZemWindowsError : public vcl::ExceptionT<EZemWindowsError, EZemException> {
public:
    static constexpr char kClassName[] = "EZemWindowsError";
    // Message "<class name> (error code: <code>)".
    explicit EZemWindowsError(std::uint32_t errorCode);
    // The calling thread's last error, read now.
    static std::uint32_t LastError();
    std::uint32_t ErrorCode() const { return m_errorCode; }

protected:
    void OnClassNamed() override;

private:
    std::uint32_t m_errorCode;
};

// Declares a descendant of a Zem exception class with the constructors of its base.
template <typename Derived, typename Base>
using ZemExceptionT = vcl::ExceptionT<Derived, Base>;

}  // namespace Zem
