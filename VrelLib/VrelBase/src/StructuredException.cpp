// Fault texts, and the terminate and unexpected handlers of the library.
#include "VrelBase/StructuredException.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "VrelBase/GlobalNotifications.h"
#include "VrelBase/StringUtil.h"

namespace Vrel {
namespace {

// Ties a fault code to its mark in the message. The tag ends in a space because
// StructuredExceptionText appends the next part straight after it.
struct FaultTag {
    std::uint32_t code;
    const char* tag;
};

constexpr FaultTag kFaultTags[] = {
    {platform::kFaultAccessViolation, "ERR01 "},
    {platform::kFaultBreakpoint, "ERR02 "},
    {platform::kFaultDatatypeMisalignment, "ERR03 "},
    {platform::kFaultSingleStep, "ERR04 "},
    {platform::kFaultArrayBoundsExceeded, "ERR05 "},
    {platform::kFaultFltDenormalOperand, "ERR06 "},
    {platform::kFaultFltDivideByZero, "ERR07 "},
    {platform::kFaultFltInexactResult, "ERR08 "},
    {platform::kFaultFltInvalidOperation, "ERR09 "},
    {platform::kFaultFltOverflow, "ERR10 "},
    {platform::kFaultFltStackCheck, "ERR11 "},
    {platform::kFaultFltUnderflow, "ERR12 "},
    {platform::kFaultIntDivideByZero, "ERR13 "},
    {platform::kFaultIntOverflow, "ERR14 "},
    {platform::kFaultPrivInstruction, "ERR15 "},
    {platform::kFaultNoncontinuableException, "ERR16 "},
    {platform::kFaultInPageError, "ERR17 "},
    {platform::kFaultIllegalInstruction, "ERR18 "},
    {platform::kFaultStackOverflow, "ERR19 "},
    {platform::kFaultInvalidDisposition, "ERR20 "},
    {platform::kFaultGuardPage, "ERR21 "},
    {platform::kFaultInvalidHandle, "ERR22 "},
};

// The handlers to call after the library's own; empty until the first SEHInit fills them.
std::atomic<platform::RuntimeHandler> g_terminateSlot{nullptr};
// Held outside SEHInit because the handlers are plain functions, with no object from which to read
// the next handler.
std::atomic<platform::RuntimeHandler> g_unexpectedSlot{nullptr};

// A slot never takes the library's own handler, which would make it call itself.
void FillSlot(std::atomic<platform::RuntimeHandler>& slot, platform::RuntimeHandler previous,
              platform::RuntimeHandler own) {
    // A null leaves the slot empty, so a later SEHInit can still fill it.
    if (previous == nullptr || previous == own) {
        return;
    }
    platform::RuntimeHandler empty = nullptr;
    // Stores just when the slot is still null, so the first foreign handler found stays, even if
    // several threads build an SEHInit at once.
    slot.compare_exchange_strong(empty, previous);
}

// The library made when it is loaded serves the thread that loads it, and the process.
const SEHInit g_libraryInit;

}  // namespace

SEHException::~SEHException() = default;

// Returns null for a code outside the table, which callers must test for. The tags are string
// literals and need no release.
const char* StructuredExceptionTag(std::uint32_t code) {
    for (const FaultTag& entry : kFaultTags) {
        if (entry.code == code) {
            return entry.tag;
        }
    }
    return nullptr;
}

// Builds the text from parts that may be absent: an unknown code leaves out the tag, and a null
// pointers or record leaves out the address. An integer division by zero gives "FATAL ERROR
// OCCURED! ERR13 Instruction Address: " and then the digits.
WString StructuredExceptionText(std::uint32_t code, const platform::EXCEPTION_POINTERS* pointers) {
    WString text = u"FATAL ERROR OCCURED! ";
    if (const char* tag = StructuredExceptionTag(code)) {
        text += WidenBytes(tag);
    }
    if (pointers != nullptr && pointers->ExceptionRecord != nullptr) {
        text += u"Instruction Address: ";
        const auto address =
            reinterpret_cast<std::uintptr_t>(pointers->ExceptionRecord->ExceptionAddress);
        static const char kDigits[] = "0123456789ABCDEF";
        // Goes from the top four bits down, so the width is fixed and leading zeros stay: with
        // 64-bit addresses shift runs from 60 to 0, giving 16 digits. shift must be signed, as the
        // loop ends when it reaches -4.
        for (int shift = static_cast<int>(sizeof(address) * 8) - 4; shift >= 0; shift -= 4) {
            text += static_cast<WChar>(kDigits[(address >> shift) & 0xF]);
        }
    }
    return text;
}

// Installing a handler hands back the one in force before, which is kept in the member for the
// destructor and offered to the slot for chaining. In a nested SEHInit the previous handler is the
// library's own, which FillSlot refuses.
SEHInit::SEHInit()
    : m_previousTerminate(platform::SetTerminateHandler(&LibraryTerminateHandler)),
      m_previousUnexpected(platform::SetUnexpectedHandler(&LibraryUnexpectedHandler)) {
    FillSlot(g_terminateSlot, m_previousTerminate, &LibraryTerminateHandler);
    FillSlot(g_unexpectedSlot, m_previousUnexpected, &LibraryUnexpectedHandler);
}

// Restores what this object found, so objects must be destroyed in the reverse order of their
// making. The slots keep their handlers.
SEHInit::~SEHInit() {
    platform::SetTerminateHandler(m_previousTerminate);
    platform::SetUnexpectedHandler(m_previousUnexpected);
}

// Notifies first, then passes control to the handler that was in place before the library's.
void LibraryTerminateHandler() {
    {
        // The inner block releases the pointer before the next handler runs, since that handler
        // may end the process without coming back here.
        SmartPtr<GlobalNotifications> sink = GlobalNotifications::GetNotificationInterface();
        sink->Terminate();
    }
    if (platform::RuntimeHandler next = g_terminateSlot.load()) {
        next();
    }
    // Reached when the slot is empty or the next handler returns. A terminate handler must not
    // return to its caller, so the process ends here.
    std::abort();
}

// Same course as LibraryTerminateHandler, with its own notification and slot, so the two chains
// stay separate.
void LibraryUnexpectedHandler() {
    {
        SmartPtr<GlobalNotifications> sink = GlobalNotifications::GetNotificationInterface();
        sink->UnexpectedException();
    }
    if (platform::RuntimeHandler next = g_unexpectedSlot.load()) {
        next();
    }
    std::abort();
}

}  // namespace Vrel
