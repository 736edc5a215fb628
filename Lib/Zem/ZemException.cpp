/*
 * Turns a system error code into an exception whose message gives the class name and the code,
 * which is stored before the text is built.
 */
#include "Zem/ZemException.h"

#include "platform/SystemError.h"

namespace Zem {

EZemWindowsError::EZemWindowsError(std::uint32_t errorCode) : m_errorCode(errorCode) {
    OnClassNamed();
}

std::uint32_t EZemWindowsError::LastError() {
    return platform::GetLastError();
}

void EZemWindowsError::OnClassNamed() {
    SetMessage(vcl::FormatText("%s (error code: %u)", ClassName(), m_errorCode));
}

}  // namespace Zem
