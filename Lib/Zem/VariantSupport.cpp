#include "Zem/VariantSupport.h"

namespace Zem {

bool VarSupports(const platform::VARIANT& value, const platform::IID& iid, void** result) {
    if (result != nullptr) {
        *result = nullptr;
    }
    platform::IUnknown* unknown = nullptr;
    const auto type = static_cast<std::uint16_t>(value.vt & ~platform::VT_BYREF);
    if (type != platform::VT_UNKNOWN && type != platform::VT_DISPATCH) {
        return false;
    }
    if ((value.vt & platform::VT_BYREF) != 0) {
        auto* const* reference = static_cast<platform::IUnknown* const*>(value.byref);
        unknown = reference != nullptr ? *reference : nullptr;
    } else {
        unknown = value.punkVal;
    }
    if (unknown == nullptr) {
        return false;
    }
    void* found = nullptr;
    if (!platform::Succeeded(unknown->QueryInterface(iid, &found)) || found == nullptr) {
        return false;
    }
    if (result != nullptr) {
        *result = found;
    } else {
        static_cast<platform::IUnknown*>(found)->Release();
    }
    return true;
}

}  // namespace Zem
