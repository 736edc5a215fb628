/*
 * Formats exception messages and turns operating system error codes into exceptions.
 */
#include "vcl/Exception.h"

#include <cstdarg>
#include <cstdio>

#include "platform/SystemError.h"

namespace vcl {

// The first pass only measures and uses up its argument list, hence the copy for it. The extra
// byte holds the terminator and is cut off afterwards. A formatting error gives an empty string.
std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
    return text;
}

EOSError::EOSError(std::uint32_t errorCode)
    : ExceptionT(FormatText("System Error.  Code: %u.", errorCode)), m_errorCode(errorCode) {
    std::string text = platform::SystemErrorText(errorCode);
    if (!text.empty()) {
        SetMessage(Message() + "\n" + text);
    }
}

void RaiseLastOSError() {
    throw EOSError(platform::GetLastError());
}

}  // namespace vcl
