// Property values of plug-in events (the VARIANT types the schemas use) and their conversion to
// a property's type, as the automation conversion rules do it for these types. Values are plain
// data: a thread may use its own freely.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Variant.h"

namespace crawlers::plugins {

struct TGDSValue {
    std::uint16_t VarType = platform::VT_EMPTY;
    std::int64_t Integer = 0;         // I4, I8, BOOL (-1 or 0)
    std::uint64_t Unsigned = 0;       // UI4, UI8
    double Real = 0;                  // R8, DATE
    std::u16string Text;              // BSTR
    bool NullText = false;            // a null BSTR
    std::vector<std::uint8_t> Bytes;  // array of bytes

    static TGDSValue FromText(std::u16string text);
    static TGDSValue FromDate(double date);
};

// The value converted to `target`; false when it does not convert (type mismatch or overflow).
bool ConvertGDSValue(const TGDSValue& value, std::uint16_t target, TGDSValue& result);

// The value as text (BSTR conversion); false when it has none.
bool GDSValueToText(const TGDSValue& value, std::u16string& text);

}  // namespace crawlers::plugins
