// Variant values: construction, conversion, comparison, streaming and Windows VARIANTs.
#include "Vrel/Variant.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "Vrel/Services.h"
#include "Vrel/WideStream.h"

namespace Vrel {

namespace {

using Invalid = Variant::InvalidConversionException;

// strtol with a 32-bit long: out-of-range values are clamped.
std::int32_t TextToLong(const std::string& text) {
    errno = 0;
    // Only the leading number counts: "12abc" gives 12 and text without digits gives 0. strtoll
    // stops at its own 64-bit limits, so even longer numbers still reach the clamping below, and
    // "3000000000" gives 2147483647.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}

// Like TextToLong, this reads the leading number, ignores what follows and gives 0 when there is
// none.
double TextToDouble(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// The low 32 bits of the truncation toward zero.
std::int32_t Truncate(double value) {
    // The limit lies just under 2^63, which keeps the cast to int64 defined. NaN, infinities and
    // larger values give 0.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) {
        return 0;
    }
    // 4294967301.7 is cut to 4294967301, which is 2^32 + 5, and its low 32 bits give 5.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::int64_t>(std::trunc(value))));
}

}  // namespace

// The empty variant: no traits and a zeroed value. Every other constructor delegates to this one
// first, so Free and the destructor find a valid state even if a later step throws.
Variant::Variant() : m_traits(nullptr), m_alloc(AllocType::COPY), m_value() {}

Variant::Variant(const Variant& other) : Variant() {
    *this = other;
}

// Meant for a freshly constructed variant, as it overwrites m_value without calling Free. The
// value must be trivially copyable and fit into m_value; the bytes it does not use stay zero.
template <class T>
void Variant::SetScalar(const VariantTraits& traits, T value) {
    m_traits = &traits;
    m_alloc = AllocType::COPY;
    std::memset(m_value, 0, sizeof m_value);
    std::memcpy(m_value, &value, sizeof value);
}

// T must have the size and representation of the type that was stored, since the bytes are copied
// without a check. memcpy avoids alignment and aliasing trouble with the raw buffer.
template <class T>
T Variant::Scalar() const {
    T value;
    std::memcpy(&value, m_value, sizeof value);
    return value;
}

Variant::Variant(bool value) : Variant() {
    SetScalar(g_VariantTraitsBoolType, value);
}
Variant::Variant(char value) : Variant() {
    SetScalar(g_VariantTraitsCharType, value);
}
Variant::Variant(std::int16_t value) : Variant() {
    SetScalar(g_VariantTraitsShortType, value);
}
Variant::Variant(std::int32_t value) : Variant() {
    SetScalar(g_VariantTraitsIntType, value);
}
Variant::Variant(Long value) : Variant() {
    SetScalar(g_VariantTraitsLongType, value);
}
Variant::Variant(float value) : Variant() {
    SetScalar(g_VariantTraitsFloatType, value);
}
Variant::Variant(double value) : Variant() {
    SetScalar(g_VariantTraitsDoubleType, value);
}
Variant::Variant(unsigned char value) : Variant() {
    SetScalar(g_VariantTraitsUCharType, value);
}
Variant::Variant(std::uint16_t value) : Variant() {
    SetScalar(g_VariantTraitsUShortType, value);
}
Variant::Variant(std::uint32_t value) : Variant() {
    SetScalar(g_VariantTraitsUIntType, value);
}
Variant::Variant(ULong value) : Variant() {
    SetScalar(g_VariantTraitsULongType, value);
}
// The date is kept as the number UTCTime returns and is read back as a 32-bit integer, so it
// shares the integer paths below.
Variant::Variant(const DateTime& value) : Variant() {
    SetScalar(g_VariantTraitsDateTimeType, value.UTCTime());
}

// The mode goes to the traits' Copy here and to their Free later, so both treat the data alike. A
// null text keeps its type but stores a null pointer, which IsNull reports.
Variant::Variant(const char* text, AllocType::Type mode) : Variant() {
    m_traits = &g_VariantTraitsCharPType;
    m_alloc = mode;
    void* stored = nullptr;
    if (text != nullptr) {
        m_traits->Copy(text, &stored, mode);
    }
    SetPointer(stored);
}

Variant::Variant(const WChar* text, AllocType::Type mode) : Variant() {
    m_traits = &g_VariantTraitsWCharPType;
    m_alloc = mode;
    void* stored = nullptr;
    if (text != nullptr) {
        m_traits->Copy(text, &stored, mode);
    }
    SetPointer(stored);
}

// A string object is held through a pointer too, so m_value contains the address that Copy
// delivers and not the characters.
Variant::Variant(const std::string& text, AllocType::Type mode) : Variant() {
    m_traits = &g_VariantTraitsStringType;
    m_alloc = mode;
    void* stored = nullptr;
    m_traits->Copy(&text, &stored, mode);
    SetPointer(stored);
}

Variant::Variant(const WString& text, AllocType::Type mode) : Variant() {
    m_traits = &g_VariantTraitsWStringType;
    m_alloc = mode;
    void* stored = nullptr;
    m_traits->Copy(&text, &stored, mode);
    SetPointer(stored);
}

// The pointer itself is stored without going through Copy, whatever the mode, and operator= hands
// on the same address.
Variant::Variant(void* pointer, AllocType::Type mode) : Variant() {
    m_traits = &g_VariantTraitsPointerType;
    m_alloc = mode;
    SetPointer(pointer);
}

// For data described by the caller's own traits. Only the address of the traits is kept, so they
// must not be null and must outlive this variant and its copies.
Variant::Variant(const void* data, const VariantTraits* traits, AllocType::Type mode) : Variant() {
    m_traits = traits;
    m_alloc = mode;
    void* stored = nullptr;
    traits->Copy(data, &stored, mode);
    SetPointer(stored);
}

Variant::Variant(const platform::VARIANT& value) : Variant() {
    using namespace platform;
    // VT_BYREF is a flag on top of the type code. It is split off so that one case serves both
    // forms, reading through the pointer or straight from the union.
    const bool byReference = (value.vt & VT_BYREF) != 0;
    const VARTYPE type = value.vt & static_cast<VARTYPE>(~VT_BYREF);
    // VT_BYREF without a type is a bare address, which is kept as a reference.
    if (byReference && type == VT_EMPTY) {
        *this = Variant(value.byref, AllocType::REFERENCE);
        return;
    }
    // A typed reference to nothing leaves the variant empty, and the cases below may then
    // dereference their pointer.
    if (byReference && value.byref == nullptr) {
        return;
    }
    switch (type) {
        case VT_EMPTY:
            break;
        case VT_I2:
            *this = Variant(byReference ? *value.piVal : value.iVal);
            break;
        case VT_I4:
        // An error code is a 32-bit value in the same union slot, so it reads like VT_I4.
        case VT_ERROR:
            *this = Variant(static_cast<Long>(byReference ? *value.plVal : value.lVal));
            break;
        case VT_R4:
            *this = Variant(byReference ? *value.pfltVal : value.fltVal);
            break;
        case VT_R8:
            *this = Variant(byReference ? *value.pdblVal : value.dblVal);
            break;
        case VT_DATE: {
            SYSTEMTIME time{};
            // VariantTimeToSystemTime returns 1 on success. A date it cannot convert becomes
            // DateTime(0), so the result still has the date type.
            if (VariantTimeToSystemTime(byReference ? *value.pdate : value.date, &time) == 1) {
                *this = Variant(DateTime(time, false));
            } else {
                *this = Variant(DateTime(0));
            }
            break;
        }
        case VT_BSTR: {
            // A BSTR carries its own length, so embedded null characters survive. A null BSTR
            // stands for the empty string and gives an empty WString, not a null value.
            const BSTR text = byReference ? *value.pbstrVal : value.bstrVal;
            *this = Variant(text != nullptr ? WString(text, SysStringLen(text)) : WString());
            break;
        }
        // VARIANT_TRUE is -1, so the test is for nonzero and not for 1.
        case VT_BOOL:
            *this = Variant((byReference ? *value.pboolVal : value.boolVal) != 0);
            break;
        case VT_I1:
            *this = Variant(static_cast<char>(byReference ? *value.pcVal : value.cVal));
            break;
        case VT_UI1:
            *this = Variant(static_cast<unsigned char>(byReference ? *value.pbVal : value.bVal));
            break;
        case VT_UI2:
            *this = Variant(byReference ? *value.puiVal : value.uiVal);
            break;
        case VT_UI4:
            *this = Variant(static_cast<ULong>(byReference ? *value.pulVal : value.ulVal));
            break;
        case VT_INT:
            *this = Variant(byReference ? *value.pintVal : value.intVal);
            break;
        case VT_UINT:
            *this = Variant(byReference ? *value.puintVal : value.uintVal);
            break;
        case VT_VARIANT:
            // A reference to another VARIANT is followed by converting its target through this
            // same constructor.
            if (byReference) {
                *this = Variant(*value.pvarVal);
            }
            break;
        // Types not listed above leave the variant empty, without an exception.
        default:
            break;
    }
}

Variant::~Variant() {
    Free();
}

// Decides how m_value is to be read: as an address for texts, strings, pointers and custom data,
// or as the scalar itself. Codes above CUSTOM count as custom data. Copying, freeing and comparing
// all depend on this answer.
bool Variant::HoldsPointer() const {
    if (m_traits == nullptr) {
        return false;
    }
    const DataType::Type type = m_traits->GetType();
    return type == DataType::CHARP || type == DataType::WCHARP || type == DataType::STRING ||
           type == DataType::WSTRING || type == DataType::POINTER || type == DataType::CUSTOM ||
           type > DataType::CUSTOM;
}

void* Variant::StoredPointer() const {
    return Scalar<void*>();
}

void Variant::SetPointer(void* pointer) {
    std::memset(m_value, 0, sizeof m_value);
    std::memcpy(m_value, &pointer, sizeof pointer);
}

// The traits functions take the address of the data. That is the stored pointer for pointer kinds
// and the address of m_value for scalars. It can be null only in the first case.
const void* Variant::ValueArgument() const {
    return HoldsPointer() ? StoredPointer() : m_value;
}

// Returns the variant to the empty state. The traits and the mode are still needed to release the
// data, so they are reset last. A second call finds nothing to release.
void Variant::Free() {
    if (HoldsPointer()) {
        void* stored = StoredPointer();
        if (stored != nullptr) {
            m_traits->Free(&stored, m_alloc);
        }
    }
    m_traits = nullptr;
    m_alloc = AllocType::COPY;
    std::memset(m_value, 0, sizeof m_value);
}

Variant& Variant::operator=(const Variant& other) {
    // Without this test Free would destroy the source before it is copied.
    if (&other == this) {
        return *this;
    }
    Free();
    m_traits = other.m_traits;
    // A copy of a variant that adopted its data owns a copy of its own.
    m_alloc = other.m_alloc == AllocType::ADOPT ? AllocType::COPY : other.m_alloc;
    const DataType::Type type = GetType();
    // Scalars and bare pointers are copied as bytes. The other kinds go through the traits' Copy,
    // with the mode chosen above, so a variant that adopted its data does not share it with the
    // copy.
    if (type == DataType::POINTER || !other.HoldsPointer()) {
        std::memcpy(m_value, other.m_value, sizeof m_value);
    } else {
        void* stored = nullptr;
        // A null text stays null in the copy. Free has already zeroed m_value, so an exception
        // from Copy leaves a null pointer behind and not a stale one.
        if (other.StoredPointer() != nullptr) {
            m_traits->Copy(other.StoredPointer(), &stored, m_alloc);
        }
        SetPointer(stored);
    }
    return *this;
}

DataType::Type Variant::GetType() const {
    return m_traits == nullptr ? DataType::EMPTY : m_traits->GetType();
}

// True for the empty variant and for pointer kinds that hold null. A scalar is never null, not
// even when it is zero.
bool Variant::IsNull() const {
    if (m_traits == nullptr) {
        return true;
    }
    return HoldsPointer() && StoredPointer() == nullptr;
}

// The base of the integer conversions: the narrower getters and AsBool cut down its result. Empty,
// pointer and custom variants have no number and throw.
std::int32_t Variant::AsLong() const {
    switch (GetType()) {
        case DataType::BOOL:
            return Scalar<bool>() ? 1 : 0;
        case DataType::CHAR:
            return Scalar<char>();
        case DataType::SHORT:
            return Scalar<std::int16_t>();
        case DataType::UCHAR:
            return Scalar<unsigned char>();
        case DataType::USHORT:
            return Scalar<std::uint16_t>();
        // All 32-bit kinds are read as signed. An unsigned 3000000000 comes out as -1294967296,
        // and AsULong and AsDouble cast it back to the original value.
        case DataType::INT:
        case DataType::LONG:
        case DataType::UINT:
        case DataType::ULONG:
        case DataType::DATETIME:
            return Scalar<std::int32_t>();
        case DataType::FLOAT:
            return Truncate(Scalar<float>());
        case DataType::DOUBLE:
            return Truncate(Scalar<double>());
        case DataType::CHARP:
        case DataType::STRING:
            return TextToLong(AsString());
        case DataType::WCHARP:
        case DataType::WSTRING:
            return TextToLong(ToUtf8(AsWString()));
        default:
            throw Invalid();
    }
}

std::uint32_t Variant::AsULong() const {
    return static_cast<std::uint32_t>(AsLong());
}

// Fractions are cut off first, so 0.5 becomes 0 and reads as false.
bool Variant::AsBool() const {
    return AsLong() != 0;
}
// The narrow getters keep the low bits without a range check: 300 read with AsUChar gives 44.
char Variant::AsChar() const {
    return static_cast<char>(AsLong());
}
std::int16_t Variant::AsShort() const {
    return static_cast<std::int16_t>(AsLong());
}
std::int32_t Variant::AsInt() const {
    return AsLong();
}
unsigned char Variant::AsUChar() const {
    return static_cast<unsigned char>(AsULong());
}
std::uint16_t Variant::AsUShort() const {
    return static_cast<std::uint16_t>(AsULong());
}
std::uint32_t Variant::AsUInt() const {
    return AsULong();
}

// Floating kinds are returned directly and do not pass through AsLong, which would cut off the
// fraction.
double Variant::AsDouble() const {
    switch (GetType()) {
        case DataType::FLOAT:
            return Scalar<float>();
        case DataType::DOUBLE:
            return Scalar<double>();
        case DataType::BOOL:
        case DataType::CHAR:
        case DataType::SHORT:
        case DataType::INT:
        case DataType::LONG:
        case DataType::DATETIME:
            return AsLong();
        case DataType::UCHAR:
        case DataType::USHORT:
        case DataType::UINT:
        case DataType::ULONG:
            // The cast undoes the signed reading in AsLong, so 3000000000 stays positive.
            return static_cast<std::uint32_t>(AsLong());
        case DataType::CHARP:
        case DataType::STRING:
            return TextToDouble(AsString());
        case DataType::WCHARP:
        case DataType::WSTRING:
            return TextToDouble(ToUtf8(AsWString()));
        default:
            throw Invalid();
    }
}

float Variant::AsFloat() const {
    return static_cast<float>(AsDouble());
}

// Integer kinds are taken as the number DateTime is built from, and texts are parsed with the
// given format. FLOAT and DOUBLE are not accepted and throw, like empty, pointer and custom
// variants.
DateTime Variant::AsDateTime(const std::string& format) const {
    switch (GetType()) {
        case DataType::BOOL:
        case DataType::CHAR:
        case DataType::SHORT:
        case DataType::INT:
        case DataType::LONG:
        case DataType::UCHAR:
        case DataType::USHORT:
        case DataType::UINT:
        case DataType::ULONG:
        case DataType::DATETIME:
            return DateTime(AsLong());
        case DataType::CHARP:
        case DataType::STRING:
        case DataType::WCHARP:
        case DataType::WSTRING:
            return DateTime(AsString(), format, false);
        default:
            throw Invalid();
    }
}

// Gives access to existing narrow text and converts nothing, so other types throw. The pointer
// refers to the data this variant holds and must not be used after the variant is changed or
// destroyed. A CHARP may return null, while a STRING gives "" instead.
const char* Variant::AsCharP() const {
    switch (GetType()) {
        case DataType::CHARP:
            return static_cast<const char*>(StoredPointer());
        case DataType::STRING:
            return StoredPointer() != nullptr
                       ? static_cast<const std::string*>(StoredPointer())->c_str()
                       : "";
        default:
            throw Invalid();
    }
}

// The wide counterpart of AsCharP, with the same rules for lifetime, null and other types.
const WChar* Variant::AsWCharP() const {
    switch (GetType()) {
        case DataType::WCHARP:
            return static_cast<const WChar*>(StoredPointer());
        case DataType::WSTRING:
            return StoredPointer() != nullptr
                       ? static_cast<const WString*>(StoredPointer())->c_str()
                       : u"";
        default:
            throw Invalid();
    }
}

// For scalars the result points into the variant itself, so it lasts no longer than the variant
// does.
const void* Variant::AsPointer() const {
    if (m_traits == nullptr) {
        throw Invalid();
    }
    return ValueArgument();
}

// Converts scalars and texts alike. Empty, pointer and custom variants throw, while a null text
// gives "".
std::string Variant::AsString() const {
    switch (GetType()) {
        case DataType::BOOL:
            return Scalar<bool>() ? "true" : "false";
        case DataType::CHAR:
            return std::string(1, Scalar<char>());
        case DataType::UCHAR:
            return std::string(1, static_cast<char>(Scalar<unsigned char>()));
        case DataType::SHORT:
        case DataType::INT:
        case DataType::LONG:
            return std::to_string(AsLong());
        case DataType::USHORT:
        case DataType::UINT:
        // The unsigned kinds go through AsULong, so values above INT32_MAX print without a minus
        // sign.
        case DataType::ULONG:
            return std::to_string(AsULong());
        case DataType::FLOAT:
        case DataType::DOUBLE:
            return FormatDouble(AsDouble());
        case DataType::CHARP: {
            const char* text = AsCharP();
            return text != nullptr ? text : "";
        }
        case DataType::STRING:
            return AsCharP();
        case DataType::WCHARP:
        case DataType::WSTRING:
            return ToUtf8(AsWString());
        case DataType::DATETIME:
            return DateTime(Scalar<std::int32_t>()).AsStringLocal();
        default:
            throw Invalid();
    }
}

// Not simply the wide form of AsString, because two groups of types differ. A CHAR holding 'A'
// gives "A" there but "65" here, and a date is printed in local time there but in UTC here.
WString Variant::AsWString() const {
    switch (GetType()) {
        case DataType::CHAR:
            return FromUtf8(std::to_string(AsLong()));
        case DataType::UCHAR:
            return FromUtf8(std::to_string(AsULong()));
        case DataType::WCHARP: {
            const WChar* text = AsWCharP();
            return text != nullptr ? text : u"";
        }
        case DataType::WSTRING:
            return AsWCharP();
        case DataType::DATETIME:
            return DateTime(Scalar<std::int32_t>()).AsWStringUTC();
        default:
            // The other kinds read as their narrow text, which is ASCII or UTF-8.
            return FromUtf8(AsString());
    }
}

// Builds a new variant of the requested type through the getters, so their exceptions pass
// through. Converting the text "12abc" to INT gives 12. Targets without a case, such as POINTER,
// give an empty variant.
Variant Variant::As(DataType::Type type) const {
    switch (type) {
        case DataType::BOOL:
            return Variant(AsLong() != 0);
        case DataType::CHAR:
            return Variant(static_cast<char>(AsLong()));
        case DataType::SHORT:
            return Variant(static_cast<std::int16_t>(AsLong()));
        case DataType::INT:
            return Variant(AsLong());
        case DataType::LONG:
            // The cast selects the constructor for Long. Without it the value would be tagged as
            // INT, although the number is the same.
            return Variant(static_cast<Long>(AsLong()));
        case DataType::FLOAT:
            return Variant(static_cast<float>(AsDouble()));
        case DataType::DOUBLE:
            return Variant(AsDouble());
        case DataType::UCHAR:
            return Variant(static_cast<unsigned char>(AsULong()));
        case DataType::USHORT:
            return Variant(static_cast<std::uint16_t>(AsULong()));
        case DataType::UINT:
            return Variant(AsULong());
        case DataType::ULONG:
            return Variant(static_cast<ULong>(AsULong()));
        case DataType::CHARP:
            // AsCharP converts nothing, so this target accepts only CHARP and STRING sources,
            // whereas the STRING target also takes numbers and dates.
            return Variant(AsCharP(), AllocType::COPY);
        case DataType::STRING:
            return Variant(AsString(), AllocType::COPY);
        case DataType::WCHARP:
            return Variant(AsWCharP(), AllocType::COPY);
        case DataType::WSTRING:
            return Variant(AsWString(), AllocType::COPY);
        case DataType::DATETIME:
            return Variant(AsDateTime());
        default:
            return Variant();
    }
}

// Maps to a smaller set of types: all integer kinds become VT_I4 and both floating kinds VT_R8.
// Pointers and custom data give VT_EMPTY, as set by VariantInit. The caller owns the result and
// must release it with VariantClear, since it may contain an allocated BSTR.
platform::VARIANT Variant::AsWindowsVariant() const {
    using namespace platform;
    VARIANT result;
    VariantInit(&result);
    switch (GetType()) {
        case DataType::EMPTY:
            break;
        case DataType::BOOL:
            result.vt = VT_BOOL;
            result.boolVal = Scalar<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case DataType::FLOAT:
        case DataType::DOUBLE:
            result.vt = VT_R8;
            result.dblVal = AsDouble();
            break;
        case DataType::CHARP:
        case DataType::WCHARP:
        case DataType::STRING:
        case DataType::WSTRING: {
            const WString text = AsWString();
            result.vt = VT_BSTR;
            // The length is passed explicitly, so embedded null characters are kept.
            result.bstrVal =
                SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
            break;
        }
        case DataType::DATETIME: {
            const SYSTEMTIME time = DateTime(Scalar<std::int32_t>()).AsSystemTimeLocal();
            result.vt = VT_DATE;
            SystemTimeToVariantTime(&time, &result.date);
            break;
        }
        case DataType::CHAR:
        case DataType::SHORT:
        case DataType::INT:
        case DataType::LONG:
        case DataType::UCHAR:
        case DataType::USHORT:
        case DataType::UINT:
        case DataType::ULONG:
            result.vt = VT_I4;
            result.lVal = AsLong();
            break;
        default:
            break;
    }
    return result;
}

// The left operand sets the type, and the right one is converted to it, so the order matters. The
// number 5 equals the text "5abc", because the text converts to 5, but the text "5abc" does not
// equal the number 5, which converts to "5".
bool Variant::Compare(const Variant& other, Relation relation) const {
    if (m_traits == nullptr) {
        // An empty left operand equals anything: the right one converts to empty.
        return relation == EQUAL;
    }
    if (GetType() != other.GetType() || m_traits != other.m_traits) {
        // A filled left operand cannot be compared with an empty right one. Two custom values with
        // different traits end here as well: As gives an empty variant for them, and the second
        // call throws.
        if (other.m_traits == nullptr) {
            throw Invalid();
        }
        return Compare(other.As(GetType()), relation);
    }
    const void* a = ValueArgument();
    const void* b = other.ValueArgument();
    // Pointers and custom data skip this step, so their traits receive a null as it is.
    if (HoldsPointer() && GetType() != DataType::POINTER && GetType() != DataType::CUSTOM &&
        (a == nullptr || b == nullptr)) {
        // A null text compares as the empty text.
        const bool wide = GetType() == DataType::WCHARP || GetType() == DataType::WSTRING;
        // Both sides are rebuilt from their text, in which null has already become "", and are
        // then compared again as strings.
        const Variant left = wide ? Variant(AsWString()) : Variant(AsString());
        const Variant right = wide ? Variant(other.AsWString()) : Variant(other.AsString());
        return left.Compare(right, relation);
    }
    switch (relation) {
        case EQUAL:
            return m_traits->Equal(a, b);
        case LESS:
            return m_traits->Less(a, b);
        default:
            return m_traits->Greater(a, b);
    }
}

bool Variant::operator==(const Variant& other) const {
    return Compare(other, EQUAL);
}
// An empty left operand equals anything, so this is false for it whatever stands on the right.
bool Variant::operator!=(const Variant& other) const {
    return !Compare(other, EQUAL);
}
// Every ordering is false for an empty left operand. The test comes first, so such a comparison
// does not throw.
bool Variant::operator<(const Variant& other) const {
    return m_traits != nullptr && Compare(other, LESS);
}
bool Variant::operator>(const Variant& other) const {
    return m_traits != nullptr && Compare(other, GREATER);
}
// The guard matters most here and in operator>=: Compare returns false for an empty left operand,
// and the negation alone would turn that into true.
bool Variant::operator<=(const Variant& other) const {
    return m_traits != nullptr && !Compare(other, GREATER);
}
bool Variant::operator>=(const Variant& other) const {
    return m_traits != nullptr && !Compare(other, LESS);
}

// The traits write the value. An empty variant writes nothing.
void Variant::Stream(std::ostream& stream) const {
    if (m_traits != nullptr) {
        m_traits->Stream(stream, ValueArgument());
    }
}

void Variant::Stream(WideOutStream& stream) const {
    if (m_traits != nullptr) {
        m_traits->Stream(stream, ValueArgument());
    }
}

// Writes the type code as 32 bits, then the value in the form its traits give it. Types outside
// the range from BOOL to WSTRING write the code alone, so their content is not kept.
void Variant::Stream(BinaryStream& stream) const {
    const DataType::Type type = GetType();
    stream << static_cast<std::int32_t>(type);
    if (type >= DataType::BOOL && type <= DataType::WSTRING) {
        const void* value = ValueArgument();
        if (value == nullptr) {
            // A null text is written as the empty text.
            if (type == DataType::CHARP || type == DataType::STRING) {
                stream << std::string();
            } else {
                stream << WString();
            }
            return;
        }
        m_traits->Stream(stream, value);
    }
}

// Reads the code and then a value of the matching width. The old content is released first, so an
// exception while reading leaves the variant empty.
void Variant::Unstream(BinaryStream& stream) {
    Free();
    std::int32_t code = 0;
    stream >> code;
    switch (code) {
        case DataType::BOOL: {
            bool value = false;
            stream >> value;
            *this = Variant(value);
            break;
        }
        case DataType::CHAR:
        // Both kinds take one byte in the stream, and the code decides whether it is signed text
        // or an unsigned number.
        case DataType::UCHAR: {
            unsigned char value = 0;
            stream >> value;
            *this = code == DataType::CHAR ? Variant(static_cast<char>(value)) : Variant(value);
            break;
        }
        case DataType::SHORT:
        case DataType::USHORT: {
            std::uint16_t value = 0;
            stream >> value;
            *this = code == DataType::SHORT ? Variant(static_cast<std::int16_t>(value))
                                            : Variant(value);
            break;
        }
        case DataType::INT:
        case DataType::LONG:
        case DataType::UINT:
        case DataType::ULONG:
        case DataType::DATETIME: {
            std::uint32_t value = 0;
            stream >> value;
            // These five types share the same four bytes. The code selects the constructor, so
            // that the variant gets back the traits it was written with.
            if (code == DataType::INT) {
                *this = Variant(static_cast<std::int32_t>(value));
            } else if (code == DataType::LONG) {
                *this = Variant(static_cast<Long>(value));
            } else if (code == DataType::UINT) {
                *this = Variant(value);
            } else if (code == DataType::ULONG) {
                *this = Variant(static_cast<ULong>(value));
            } else {
                *this = Variant(DateTime(static_cast<std::int32_t>(value)));
            }
            break;
        }
        case DataType::FLOAT: {
            float value = 0;
            stream >> value;
            *this = Variant(value);
            break;
        }
        case DataType::DOUBLE: {
            double value = 0;
            stream >> value;
            *this = Variant(value);
            break;
        }
        // Both codes produce a STRING variant that owns its text, so a CHARP does not come back as
        // a CHARP. The wide texts below likewise become WSTRING.
        case DataType::CHARP:
        case DataType::STRING: {
            std::string value;
            stream >> value;
            *this = Variant(value, AllocType::COPY);
            break;
        }
        case DataType::WCHARP:
        case DataType::WSTRING: {
            WString value;
            stream >> value;
            *this = Variant(value, AllocType::COPY);
            break;
        }
        // An unknown code leaves the variant empty, and nothing after the code is consumed.
        default:
            break;
    }
}

}  // namespace Vrel
