// The run-time library's terminate and unexpected handlers, and the record of a processor fault
// as the libraries pass it to their notification sink. The handlers are process-wide here.
#pragma once

#include <cstdint>

namespace platform {

using RuntimeHandler = void (*)();

// Install a handler and return the one installed before.
RuntimeHandler SetTerminateHandler(RuntimeHandler handler);
RuntimeHandler SetUnexpectedHandler(RuntimeHandler handler);
RuntimeHandler GetTerminateHandler();
RuntimeHandler GetUnexpectedHandler();

// Codes of processor and system faults.
enum FaultCode : std::uint32_t {
    kFaultAccessViolation = 0xC0000005u,
    kFaultBreakpoint = 0x80000003u,
    kFaultDatatypeMisalignment = 0x80000002u,
    kFaultSingleStep = 0x80000004u,
    kFaultArrayBoundsExceeded = 0xC000008Cu,
    kFaultFltDenormalOperand = 0xC000008Du,
    kFaultFltDivideByZero = 0xC000008Eu,
    kFaultFltInexactResult = 0xC000008Fu,
    kFaultFltInvalidOperation = 0xC0000090u,
    kFaultFltOverflow = 0xC0000091u,
    kFaultFltStackCheck = 0xC0000092u,
    kFaultFltUnderflow = 0xC0000093u,
    kFaultIntDivideByZero = 0xC0000094u,
    kFaultIntOverflow = 0xC0000095u,
    kFaultPrivInstruction = 0xC0000096u,
    kFaultNoncontinuableException = 0xC0000025u,
    kFaultInPageError = 0xC0000006u,
    kFaultIllegalInstruction = 0xC000001Du,
    kFaultStackOverflow = 0xC00000FDu,
    kFaultInvalidDisposition = 0xC0000026u,
    kFaultGuardPage = 0x80000001u,
    kFaultInvalidHandle = 0xC0000008u,
};

// The record of one fault, in the layout of the Windows record.
struct EXCEPTION_RECORD {
    std::uint32_t ExceptionCode;
    std::uint32_t ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord;
    void* ExceptionAddress;
    std::uint32_t NumberParameters;
    std::uintptr_t ExceptionInformation[15];
};

struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord;
    void* ContextRecord;
};

}  // namespace platform
