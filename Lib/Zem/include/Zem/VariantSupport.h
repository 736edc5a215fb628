// Whether a variant holds an interface (VT_UNKNOWN or VT_DISPATCH, also by reference) whose
// object supports a given interface.
// Thread-safe: as the interface's QueryInterface is.
#pragma once

#include "platform/Com.h"
#include "platform/Variant.h"

namespace Zem {

// True when it does; with `result` the supported interface is handed out (one reference the
// caller releases), otherwise the reference taken to find out is given back.
bool VarSupports(const platform::VARIANT& value, const platform::IID& iid, void** result = nullptr);

}  // namespace Zem
