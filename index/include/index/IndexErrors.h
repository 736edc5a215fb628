// The index engine's exception tree: folder, file, system and lexicon errors, and the write
// error that tells whether a failed change kept the index consistent.
// Thread-safe as values: an exception belongs to the thread that throws or catches it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "vcl/Exception.h"

namespace IndexEngine {

class EDesktopIndexError : public vcl::ExceptionT<EDesktopIndexError, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EDesktopIndexError";
    using ExceptionT::ExceptionT;
};

class EDesktopIndexFolderError
    : public vcl::ExceptionT<EDesktopIndexFolderError, EDesktopIndexError> {
public:
    static constexpr char kClassName[] = "EDesktopIndexFolderError";
    using ExceptionT::ExceptionT;
};

class EDesktopIndexFileError : public vcl::ExceptionT<EDesktopIndexFileError, EDesktopIndexError> {
public:
    static constexpr char kClassName[] = "EDesktopIndexFileError";
    using ExceptionT::ExceptionT;
};

// Message: the text, CR LF, "(Windows error code: %u)".
class EDesktopIndexWindowsErrorBase : public EDesktopIndexError {
public:
    EDesktopIndexWindowsErrorBase(const std::string& text, std::uint32_t code);
    // Takes the calling thread's last error as the code.
    explicit EDesktopIndexWindowsErrorBase(const std::string& text);
    std::uint32_t ErrorCode() const { return m_code; }

private:
    std::uint32_t m_code;
};

class EDesktopIndexWindowsError
    : public vcl::ExceptionT<EDesktopIndexWindowsError, EDesktopIndexWindowsErrorBase> {
public:
    static constexpr char kClassName[] = "EDesktopIndexWindowsError";
    using ExceptionT::ExceptionT;
};

// A failed change. The message names this class, the wrapped exception's class and message, and
// whether index data integrity was maintained; the caller's text follows after CR LF.
class EDesktopIndexWriteErrorBase : public EDesktopIndexError {
public:
    // Wraps the given exception (may be null).
    EDesktopIndexWriteErrorBase(const std::string& text, std::exception_ptr wrapped,
                                bool maintains);
    // Wraps the exception being handled on the calling thread, if any.
    EDesktopIndexWriteErrorBase(const std::string& text, bool maintains);

    bool MaintainsIntegrity() const { return m_maintains; }
    // The layer that knows better changes the flag; the message follows it.
    void SetMaintainsIntegrity(bool maintains);
    const std::string& Text() const { return m_text; }
    std::exception_ptr Wrapped() const { return m_wrapped; }
    const std::string& WrappedClassName() const { return m_wrappedClass; }

protected:
    void OnClassNamed() override { Compose(); }

private:
    void Compose();

    std::string m_text;
    std::exception_ptr m_wrapped;
    std::string m_wrappedClass;
    std::string m_wrappedMessage;
    bool m_maintains;
};

class EDesktopIndexWriteError
    : public vcl::ExceptionT<EDesktopIndexWriteError, EDesktopIndexWriteErrorBase> {
public:
    static constexpr char kClassName[] = "EDesktopIndexWriteError";
    using ExceptionT::ExceptionT;
};

class EDesktopIndexDiskWriteError
    : public vcl::ExceptionT<EDesktopIndexDiskWriteError, EDesktopIndexWriteError> {
public:
    static constexpr char kClassName[] = "EDesktopIndexDiskWriteError";
    using ExceptionT::ExceptionT;
};

class EDesktopIndexMemoryWriteError
    : public vcl::ExceptionT<EDesktopIndexMemoryWriteError, EDesktopIndexWriteError> {
public:
    static constexpr char kClassName[] = "EDesktopIndexMemoryWriteError";
    using ExceptionT::ExceptionT;
};

class EDesktopIndexLexiconDLLError
    : public vcl::ExceptionT<EDesktopIndexLexiconDLLError, EDesktopIndexError> {
public:
    static constexpr char kClassName[] = "EDesktopIndexLexiconDLLError";
    using ExceptionT::ExceptionT;
};

class EDesktopIndexLexiconDLLLoadError
    : public vcl::ExceptionT<EDesktopIndexLexiconDLLLoadError, EDesktopIndexLexiconDLLError> {
public:
    static constexpr char kClassName[] = "EDesktopIndexLexiconDLLLoadError";
    using ExceptionT::ExceptionT;
};

// The class name and message of any exception: ClassName() for the run-time layer's
// exceptions, the demangled type name for other standard exceptions.
void DescribeException(std::exception_ptr error, std::string& className, std::string& message);

}  // namespace IndexEngine
