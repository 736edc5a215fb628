// Processor and system faults as library exceptions, and the run-time library's terminate and
// unexpected events routed to the notification sink. Faults are not turned into exceptions on
// this platform (a signal handler cannot throw safely); the text that such an exception carries
// is built by StructuredExceptionText, for the reports of fault handlers.
#pragma once

#include <cstdint>

#include "VrelBase/BaseException.h"
#include "platform/RuntimeHandlers.h"

namespace Vrel {

// A translated fault. Unlike the declaration pattern, copies keep the message record.
class SEHException : public BaseException {
public:
    SEHException() = default;
    explicit SEHException(const WChar* text) : BaseException(text) {}
    explicit SEHException(const WString& text) : BaseException(text) {}
    explicit SEHException(const SmartPtr<MessageInfo>& info) : BaseException(info) {}
    SEHException(const SEHException& other) = default;
    SEHException& operator=(const SEHException& other) = default;
    ~SEHException() override;

    BaseException* Copy() const override { return new SEHException(*this); }
    [[noreturn]] void Throw() const override { throw SEHException(*this); }
};

// The tag of a fault code ("ERR01 " to "ERR22 "), or null for a code without one.
const char* StructuredExceptionTag(std::uint32_t code);

// "FATAL ERROR OCCURED! ", the code's tag, then "Instruction Address: " and the fault address
// in upper-case hexadecimal, zero-padded to the width of a pointer, when the record is there.
WString StructuredExceptionText(std::uint32_t code, const platform::EXCEPTION_POINTERS* pointers);

// Installs the library's terminate and unexpected handlers for its lifetime and puts back the
// ones it found when it goes. The first one made fills the process-wide slots of the handlers
// to call after the library's own, with the handlers that were installed before.
class SEHInit {
public:
    SEHInit();
    ~SEHInit();
    SEHInit(const SEHInit& other) = default;
    SEHInit& operator=(const SEHInit& other) = default;

private:
    platform::RuntimeHandler m_previousTerminate;
    platform::RuntimeHandler m_previousUnexpected;
};

// The library's own handlers: report to the notification sink, call the slot's handler, abort.
[[noreturn]] void LibraryTerminateHandler();
[[noreturn]] void LibraryUnexpectedHandler();

}  // namespace Vrel
