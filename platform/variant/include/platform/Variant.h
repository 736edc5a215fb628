// OLE Automation values of the platform layer with the Windows layout, because they cross
// library boundaries: VARIANT, BSTR (UTF-16 with a 4-byte length before the text) and variant
// times (days since 1899-12-30 as a double). Thread-safe, no state of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Time.h"

namespace platform {

class IUnknown;  // platform/Com.h

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using SCODE = std::int32_t;
using DATE = double;
using BSTR = char16_t*;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
};

struct VARIANT {
    VARTYPE vt;
    std::uint16_t wReserved1;
    std::uint16_t wReserved2;
    std::uint16_t wReserved3;
    union {
        std::int64_t llVal;
        std::int32_t lVal;
        std::uint8_t bVal;
        std::int16_t iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        std::int8_t cVal;
        std::uint16_t uiVal;
        std::uint32_t ulVal;
        std::int32_t intVal;
        std::uint32_t uintVal;
        void* byref;
        IUnknown* punkVal;  // VT_UNKNOWN and VT_DISPATCH
        std::int16_t* piVal;
        std::int32_t* plVal;
        float* pfltVal;
        double* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        DATE* pdate;
        BSTR* pbstrVal;
        VARIANT* pvarVal;
        std::int8_t* pcVal;
        std::uint8_t* pbVal;
        std::uint16_t* puiVal;
        std::uint32_t* pulVal;
        std::int32_t* pintVal;
        std::uint32_t* puintVal;
        struct {
            void* pvRecord;
            void* pRecInfo;
        } record;
    };
};

static_assert(sizeof(VARIANT) == 8 + 2 * sizeof(void*));

// A new string holding the text up to its terminator (null for a null text or when memory runs
// out); freed with SysFreeString.
BSTR SysAllocString(const char16_t* text);
BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length);
void SysFreeString(BSTR text);
// The length in characters; 0 for null.
std::uint32_t SysStringLen(BSTR text);

void VariantInit(VARIANT* value);
// Frees what the value owns (its BSTR) and makes it VT_EMPTY.
void VariantClear(VARIANT* value);

// 1 on success, 0 for fields out of range (years 100-9999). Milliseconds are ignored; the
// day of week is not read.
int SystemTimeToVariantTime(const SYSTEMTIME* systemTime, double* variantTime);
// 1 on success, 0 outside 0100-01-01 ... 9999-12-31 23:59:59; rounds to the nearest second.
int VariantTimeToSystemTime(double variantTime, SYSTEMTIME* systemTime);

}  // namespace platform
