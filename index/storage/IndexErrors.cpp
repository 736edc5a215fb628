/*
 * Turns caught exceptions into a class name and a message, and builds the index's error texts. A
 * write error keeps its own text, the description of the exception it wraps and the integrity flag
 * apart, and Compose joins them again whenever the flag changes. Windows errors fix their text,
 * code included, at construction.
 */
#include "index/IndexErrors.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/SystemError.h"

namespace IndexEngine {

namespace {

std::string Demangle(const char* name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = (status == 0 && text != nullptr) ? text : name;
    std::free(text);
    return result;
}

}  // namespace

void DescribeException(std::exception_ptr error, std::string& className, std::string& message) {
    className.clear();
    message.clear();
    if (!error) {
        return;
    }
    // An exception_ptr cannot be inspected directly, so it is rethrown and sorted by handler. The
    // vcl handler comes first, so an exception that matches both kinds is described by its own
    // ClassName(). Anything else leaves className empty, which the write error's constructor
    // relies on.
    try {
        std::rethrow_exception(error);
    } catch (const vcl::Exception& e) {
        className = e.ClassName();
        message = e.Message();
    } catch (const std::exception& e) {
        className = Demangle(typeid(e).name());
        message = e.what();
    } catch (...) {
        className.clear();
    }
}

EDesktopIndexWindowsErrorBase::EDesktopIndexWindowsErrorBase(const std::string& text,
                                                             std::uint32_t code)
    : EDesktopIndexError(text + "\r\n" + vcl::FormatText("(Windows error code: %u)", code)),
      m_code(code) {}

// The code is read when this constructor runs, after the text argument has been built, so a system
// call made in between can replace it.
EDesktopIndexWindowsErrorBase::EDesktopIndexWindowsErrorBase(const std::string& text)
    : EDesktopIndexWindowsErrorBase(text, platform::GetLastError()) {}

EDesktopIndexWriteErrorBase::EDesktopIndexWriteErrorBase(const std::string& text,
                                                         std::exception_ptr wrapped, bool maintains)
    : m_text(text), m_wrapped(std::move(wrapped)), m_maintains(maintains) {
    // Reads m_wrapped because the parameter has already been moved from.
    DescribeException(m_wrapped, m_wrappedClass, m_wrappedMessage);
    if (m_wrappedClass.empty()) {
        // Something that is no exception is not wrapped.
        m_wrapped = nullptr;
    }
}

EDesktopIndexWriteErrorBase::EDesktopIndexWriteErrorBase(const std::string& text, bool maintains)
    : EDesktopIndexWriteErrorBase(text, std::current_exception(), maintains) {}

void EDesktopIndexWriteErrorBase::SetMaintainsIntegrity(bool maintains) {
    m_maintains = maintains;
    Compose();
}

// Builds the message from the stored parts, not from the previous message, so repeated calls do
// not pile up text.
void EDesktopIndexWriteErrorBase::Compose() {
    SetMessage(
        vcl::FormatText(
            "Desktop index write error of class %s, wrapping exception of class %s (\"%s\"), that "
            "%s index data integrity",
            ClassName(), m_wrapped ? m_wrappedClass.c_str() : "<nil>", m_wrappedMessage.c_str(),
            m_maintains ? "maintains" : "does not maintain") +
        "\r\n" + m_text);
}

}  // namespace IndexEngine
