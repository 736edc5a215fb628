/*
 * Builds, fills, reads and destroys multi-dimensional tables of VARIANT, with one heap block for
 * the header and bounds and a second for the elements. Callers number dimensions from the left
 * while the bounds are stored in reverse, and reads go through Bound to undo that order. Put and
 * get both use Element to turn indices into an address and VariantCopy to duplicate the value, so
 * a string in the array and one held by a caller are separate blocks.
 */
#include "platform/SafeArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {

namespace {

// The product over all dimensions, so one empty dimension makes the whole array empty: 2 x 0 gives
// 0.
std::uint64_t ElementCount(const SAFEARRAY* array) {
    std::uint64_t count = 1;
    for (std::uint32_t i = 0; i < array->cDims; ++i) {
        count *= array->rgsabound[i].cElements;
    }
    return count;
}

// The bounds of the dimension that callers number `leftIndex` from 0, leftmost first.
const SAFEARRAYBOUND& Bound(const SAFEARRAY* array, std::uint32_t leftIndex) {
    return array->rgsabound[array->cDims - 1 - leftIndex];
}

// Returns null when an index lies outside its dimension. The leftmost index has stride 1 and each
// later stride is the product of the sizes before it: in a 2 x 3 array {1, 2} gives 1 * 1 + 2 * 2
// = 5. An empty dimension refuses every index, so a null pvData is never offset.
VARIANT* Element(SAFEARRAY* array, const std::int32_t* indices) {
    std::uint64_t offset = 0;
    std::uint64_t stride = 1;
    for (std::uint32_t d = 0; d < array->cDims; ++d) {
        const SAFEARRAYBOUND& bound = Bound(array, d);
        // Widened to 64 bits because the difference of two 32-bit values can overflow, as with
        // index 2147483647 and lower bound -1.
        const std::int64_t relative =
            static_cast<std::int64_t>(indices[d]) - static_cast<std::int64_t>(bound.lLbound);
        if (relative < 0 || relative >= static_cast<std::int64_t>(bound.cElements)) {
            return nullptr;
        }
        offset += static_cast<std::uint64_t>(relative) * stride;
        stride *= bound.cElements;
    }
    return static_cast<VARIANT*>(array->pvData) + offset;
}

}  // namespace

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
    if (target == nullptr || source == nullptr) {
        return E_INVALIDARG;
    }
    if (target == source) {
        return S_OK;
    }
    // The duplicate is finished before the target is cleared, so running out of memory leaves the
    // target unchanged. Types other than strings and interfaces are taken over bit for bit,
    // including pointers under VT_BYREF.
    VARIANT copy = *source;
    if (source->vt == VT_BSTR && source->bstrVal != nullptr) {
        // Copied by stored length, not up to a terminator, so embedded zero characters survive.
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (copy.bstrVal == nullptr) {
            return E_OUTOFMEMORY;
        }
    } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) &&
               source->byref != nullptr) {
        static_cast<IUnknown*>(source->byref)->AddRef();
    }
    VariantClear(target);
    *target = copy;
    return S_OK;
}

SAFEARRAY* SafeArrayCreate(VARTYPE type, std::uint32_t dims, const SAFEARRAYBOUND* bounds) {
    if (type != VT_VARIANT || dims == 0 || dims > 0xFFFF || bounds == nullptr) {
        return nullptr;
    }
    // rgsabound is declared with one entry but holds `dims` of them, so the size is counted from
    // its offset: with 8-byte pointers two dimensions need 24 + 16 = 40 bytes.
    const std::size_t header = offsetof(SAFEARRAY, rgsabound) + dims * sizeof(SAFEARRAYBOUND);
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, header));
    if (array == nullptr) {
        return nullptr;
    }
    array->cDims = static_cast<std::uint16_t>(dims);
    array->fFeatures = FADF_VARIANT | FADF_HAVEVARTYPE;
    array->cbElements = sizeof(VARIANT);
    for (std::uint32_t d = 0; d < dims; ++d) {
        array->rgsabound[dims - 1 - d] = bounds[d];
    }
    const std::uint64_t count = ElementCount(array);
    if (count > (std::uint64_t{1} << 32)) {
        std::free(array);
        return nullptr;
    }
    // An array with an empty dimension is still a valid result; its pvData stays null.
    if (count != 0) {
        array->pvData = std::calloc(static_cast<std::size_t>(count), sizeof(VARIANT));
        if (array->pvData == nullptr) {
            std::free(array);
            return nullptr;
        }
        auto* elements = static_cast<VARIANT*>(array->pvData);
        for (std::uint64_t i = 0; i < count; ++i) {
            VariantInit(&elements[i]);
        }
    }
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (array == nullptr) {
        return S_OK;
    }
    // A locked array is refused before anything is freed, so the caller still owns it.
    if (array->cLocks != 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    if (array->pvData != nullptr) {
        const std::uint64_t count = ElementCount(array);
        auto* elements = static_cast<VARIANT*>(array->pvData);
        for (std::uint64_t i = 0; i < count; ++i) {
            // VariantClear frees strings but does not release interfaces, so the reference is
            // dropped here and the element emptied first.
            if ((elements[i].vt == VT_UNKNOWN || elements[i].vt == VT_DISPATCH) &&
                elements[i].byref != nullptr) {
                static_cast<IUnknown*>(elements[i].byref)->Release();
                VariantInit(&elements[i]);
            }
            VariantClear(&elements[i]);
        }
        std::free(array->pvData);
    }
    std::free(array);
    return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const std::int32_t* indices, const void* value) {
    if (array == nullptr || indices == nullptr || value == nullptr) {
        return E_INVALIDARG;
    }
    VARIANT* element = Element(array, indices);
    if (element == nullptr) {
        return DISP_E_BADINDEX;
    }
    // Copying into a local first keeps the old element when the copy fails, and lets `value` point
    // at the element being replaced. The final assignment hands ownership to the array, so the
    // local is not cleared.
    VARIANT copy;
    VariantInit(&copy);
    const HRESULT result = VariantCopy(&copy, static_cast<const VARIANT*>(value));
    if (result != S_OK) {
        return result;
    }
    VariantClear(element);
    *element = copy;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const std::int32_t* indices, void* value) {
    if (array == nullptr || indices == nullptr || value == nullptr) {
        return E_INVALIDARG;
    }
    VARIANT* element = Element(array, indices);
    if (element == nullptr) {
        return DISP_E_BADINDEX;
    }
    auto* target = static_cast<VARIANT*>(value);
    // The caller's memory may be uninitialized, and VariantCopy clears its target, which would
    // free a garbage pointer. A live value passed in is therefore overwritten without being freed.
    VariantInit(target);
    return VariantCopy(target, element);
}

std::uint32_t SafeArrayGetDim(const SAFEARRAY* array) {
    return array != nullptr ? array->cDims : 0;
}

HRESULT SafeArrayGetLBound(const SAFEARRAY* array, std::uint32_t dim, std::int32_t* bound) {
    if (array == nullptr || bound == nullptr) {
        return E_INVALIDARG;
    }
    if (dim < 1 || dim > array->cDims) {
        return DISP_E_BADINDEX;
    }
    *bound = Bound(array, dim - 1).lLbound;
    return S_OK;
}

// The bound is inclusive: lower bound 5 with one element gives 5, and an empty dimension starting
// at 0 gives -1.
HRESULT SafeArrayGetUBound(const SAFEARRAY* array, std::uint32_t dim, std::int32_t* bound) {
    if (array == nullptr || bound == nullptr) {
        return E_INVALIDARG;
    }
    if (dim < 1 || dim > array->cDims) {
        return DISP_E_BADINDEX;
    }
    const SAFEARRAYBOUND& b = Bound(array, dim - 1);
    *bound = static_cast<std::int32_t>(static_cast<std::int64_t>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

}  // namespace platform
