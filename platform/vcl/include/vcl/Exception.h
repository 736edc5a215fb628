// The run-time library's exception root (an 8-bit message and a virtual class name) and the
// run-time exceptions that the class library raises: memory, conversion, stream, filer, list,
// class-lookup and operating-system errors.
// Thread-safe as values: an exception is owned by the thread that throws or catches it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace vcl {

// Formats printf-style into a std::string (the run-time library's Format for %s and %d).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : m_message(std::move(message)) {}

    const std::string& Message() const { return m_message; }
    void SetMessage(std::string message) { m_message = std::move(message); }
    const char* what() const noexcept override { return m_message.c_str(); }
    virtual const char* ClassName() const { return "Exception"; }

protected:
    Exception() = default;
    // Called by every level of ExceptionT once its class name is known, from the root down;
    // classes whose message contains their class name compose it here.
    virtual void OnClassNamed() {}

    template <typename, typename>
    friend class ExceptionT;

private:
    std::string m_message;
};

// Declares an exception class Derived below Base: Derived names itself with a
// `static constexpr char kClassName[]` and inherits Base's constructors through this template.
template <typename Derived, typename Base>
class ExceptionT : public Base {
public:
    template <typename... Args>
    explicit ExceptionT(Args&&... args) : Base(std::forward<Args>(args)...) {
        this->OnClassNamed();
    }
    const char* ClassName() const override { return Derived::kClassName; }
};

class EOutOfMemory : public ExceptionT<EOutOfMemory, Exception> {
public:
    static constexpr char kClassName[] = "EOutOfMemory";
    EOutOfMemory() : ExceptionT(std::string("Out of memory")) {}
};

class EConvertError : public ExceptionT<EConvertError, Exception> {
public:
    static constexpr char kClassName[] = "EConvertError";
    using ExceptionT::ExceptionT;
};

class EStreamError : public ExceptionT<EStreamError, Exception> {
public:
    static constexpr char kClassName[] = "EStreamError";
    using ExceptionT::ExceptionT;
};

class EFilerError : public ExceptionT<EFilerError, EStreamError> {
public:
    static constexpr char kClassName[] = "EFilerError";
    using ExceptionT::ExceptionT;
};

class EReadError : public ExceptionT<EReadError, EFilerError> {
public:
    static constexpr char kClassName[] = "EReadError";
    using ExceptionT::ExceptionT;
};

class EWriteError : public ExceptionT<EWriteError, EFilerError> {
public:
    static constexpr char kClassName[] = "EWriteError";
    using ExceptionT::ExceptionT;
};

class EClassNotFound : public ExceptionT<EClassNotFound, EFilerError> {
public:
    static constexpr char kClassName[] = "EClassNotFound";
    using ExceptionT::ExceptionT;
};

class EFOpenError : public ExceptionT<EFOpenError, EFilerError> {
public:
    static constexpr char kClassName[] = "EFOpenError";
    using ExceptionT::ExceptionT;
};

class EFCreateError : public ExceptionT<EFCreateError, EFilerError> {
public:
    static constexpr char kClassName[] = "EFCreateError";
    using ExceptionT::ExceptionT;
};

class EListError : public ExceptionT<EListError, Exception> {
public:
    static constexpr char kClassName[] = "EListError";
    using ExceptionT::ExceptionT;
};

class EStringListError : public ExceptionT<EStringListError, Exception> {
public:
    static constexpr char kClassName[] = "EStringListError";
    using ExceptionT::ExceptionT;
};

class EOSError : public ExceptionT<EOSError, Exception> {
public:
    static constexpr char kClassName[] = "EOSError";
    // The message of the run-time library: "System Error.  Code: %d." and the system's text.
    explicit EOSError(std::uint32_t errorCode);
    std::uint32_t ErrorCode() const { return m_errorCode; }

private:
    std::uint32_t m_errorCode;
};

// Raises EOSError for the calling thread's last error.
[[noreturn]] void RaiseLastOSError();

}  // namespace vcl
