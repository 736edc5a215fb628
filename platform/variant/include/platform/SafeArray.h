// SAFEARRAY of VARIANT with the Windows layout, the form in which a library hands a table of
// values to its caller across a C export: the array owns copies of the VARIANTs put into it and
// frees them when destroyed. An array belongs to one thread at a time.
#pragma once

#include <cstdint>

#include "platform/Com.h"
#include "platform/Variant.h"

namespace platform {

constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000Du);

struct SAFEARRAYBOUND {
    std::uint32_t cElements;
    std::int32_t lLbound;
};

constexpr std::uint16_t FADF_VARIANT = 0x0800;
constexpr std::uint16_t FADF_HAVEVARTYPE = 0x0080;

// As on Windows: the bounds are stored rightmost dimension first, the elements with the
// leftmost index varying fastest.
struct SAFEARRAY {
    std::uint16_t cDims;
    std::uint16_t fFeatures;
    std::uint32_t cbElements;
    std::uint32_t cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

// A new array of VT_VARIANT elements, all VT_EMPTY; `bounds` lists the dimensions leftmost
// first. Null for another element type, no dimension, or when memory runs out.
SAFEARRAY* SafeArrayCreate(VARTYPE type, std::uint32_t dims, const SAFEARRAYBOUND* bounds);
// Frees every element and the array; S_OK for null.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// Copies `*value` (a VARIANT) into the element named by `indices` (leftmost dimension first),
// replacing the old one. DISP_E_BADINDEX outside the bounds; E_OUTOFMEMORY when the copy
// cannot be made (the element is then left as it was).
HRESULT SafeArrayPutElement(SAFEARRAY* array, const std::int32_t* indices, const void* value);
// A copy of the element into `*value` (a VARIANT the caller clears).
HRESULT SafeArrayGetElement(SAFEARRAY* array, const std::int32_t* indices, void* value);
std::uint32_t SafeArrayGetDim(const SAFEARRAY* array);
// Bounds of dimension `dim`, counted from 1 for the leftmost.
HRESULT SafeArrayGetLBound(const SAFEARRAY* array, std::uint32_t dim, std::int32_t* bound);
HRESULT SafeArrayGetUBound(const SAFEARRAY* array, std::uint32_t dim, std::int32_t* bound);

// A deep copy of a VARIANT (a BSTR is duplicated, an interface gets AddRef); the target is
// cleared first. E_OUTOFMEMORY when a string cannot be copied.
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);

}  // namespace platform
