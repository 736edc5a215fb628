// The traits of the built-in variant kinds.
#include "Vrel/VariantTraits.h"

#include <cstring>
#include <ostream>
#include <stdexcept>

#include "Vrel/Services.h"
#include "Vrel/WideStream.h"
#include "VrelMem/MemoryPool.h"

namespace Vrel {

VariantTraits::~VariantTraits() = default;

namespace {

// Nothing checks the type, so T must be the kind the value was stored as and the pointer must not
// be null. The pointer kinds never come through here: for char*, WChar* and void* the untyped
// value is itself the pointer, not the address of one.
template <class T>
const T& As(const void* value) {
    return *static_cast<const T*>(value);
}

// A type without a specialisation below still compiles and reports EMPTY, so a new kind needs its
// own entry here as well as an explicit instantiation further down.
template <class T>
constexpr DataType::Type kCode = DataType::EMPTY;
template <>
constexpr DataType::Type kCode<bool> = DataType::BOOL;
template <>
constexpr DataType::Type kCode<char> = DataType::CHAR;
template <>
constexpr DataType::Type kCode<std::int16_t> = DataType::SHORT;
template <>
constexpr DataType::Type kCode<std::int32_t> = DataType::INT;
template <>
constexpr DataType::Type kCode<Long> = DataType::LONG;
template <>
constexpr DataType::Type kCode<float> = DataType::FLOAT;
template <>
constexpr DataType::Type kCode<double> = DataType::DOUBLE;
template <>
constexpr DataType::Type kCode<unsigned char> = DataType::UCHAR;
template <>
constexpr DataType::Type kCode<std::uint16_t> = DataType::USHORT;
template <>
constexpr DataType::Type kCode<std::uint32_t> = DataType::UINT;
template <>
constexpr DataType::Type kCode<ULong> = DataType::ULONG;
template <>
constexpr DataType::Type kCode<char*> = DataType::CHARP;
template <>
constexpr DataType::Type kCode<WChar*> = DataType::WCHARP;
template <>
constexpr DataType::Type kCode<DateTime> = DataType::DATETIME;
template <>
constexpr DataType::Type kCode<std::string> = DataType::STRING;
template <>
constexpr DataType::Type kCode<WString> = DataType::WSTRING;
template <>
constexpr DataType::Type kCode<void*> = DataType::POINTER;

// The number a scalar kind compares and prints as.
template <class T>
auto Number(const T& value) {
    // Enum kinds become their underlying integer so that stream operators and < see a plain
    // number; a DateTime becomes the value of UTCTime().
    if constexpr (std::is_enum_v<T>) {
        return static_cast<std::underlying_type_t<T>>(value);
    } else if constexpr (std::is_same_v<T, DateTime>) {
        return value.UTCTime();
    } else {
        return value;
    }
}

template <class T>
constexpr bool kScalar =
    !std::is_pointer_v<T> && !std::is_same_v<T, std::string> && !std::is_same_v<T, WString>;

std::size_t WideLength(const WChar* text) {
    std::size_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    return length;
}

int CompareWide(const WChar* a, const WChar* b) {
    // Stops at the first difference, so a prefix sorts first: for "ab" and "abc" the third step
    // compares 0 with 'c' and returns -1. Zero comes back only when both texts end together, and
    // that check also keeps the loop from running past the end.
    for (;; ++a, ++b) {
        if (*a != *b) {
            return *a < *b ? -1 : 1;
        }
        if (*a == 0) {
            return 0;
        }
    }
}

// Gives the caller either the same pointer or a pool block of its own. Such a block must go back
// through MemoryPool::Delete, which Free does for any mode but REFERENCE.
template <class Char>
void CopyText(const void* source, void** destination, AllocType::Type mode) {
    // A null text stays null even in COPY mode, since measuring it would read through the null
    // pointer.
    if (mode != AllocType::COPY || source == nullptr) {
        *destination = const_cast<void*>(source);
        return;
    }
    const auto* text = static_cast<const Char*>(source);
    std::size_t length = 0;
    if constexpr (std::is_same_v<Char, char>) {
        length = std::strlen(text);
    } else {
        length = WideLength(text);
    }
    // One unit more than the length, so that the memcpy brings the terminator along: a text of 3
    // units takes 4 * sizeof(Char) bytes.
    void* block = MemoryPool::New((length + 1) * sizeof(Char));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(block, text, (length + 1) * sizeof(Char));
    *destination = block;
}

}  // namespace

template <class T>
DataType::Type VariantTraitsT<T>::GetType() const {
    return kCode<T>;
}

template <class T>
void VariantTraitsT<T>::Stream(BinaryStream& stream, const void* value) const {
    if constexpr (std::is_same_v<T, void*>) {
        (void)stream;
        (void)value;
    } else if constexpr (std::is_same_v<T, char*>) {
        stream << static_cast<const char*>(value);
    } else if constexpr (std::is_same_v<T, WChar*>) {
        stream << static_cast<const WChar*>(value);
    } else if constexpr (std::is_same_v<T, DateTime> || std::is_same_v<T, std::string> ||
                         std::is_same_v<T, WString>) {
        stream << As<T>(value);
    } else {
        // Number has to yield the same type here as in Unstream, because the width written is the
        // width read back.
        stream << Number(As<T>(value));
    }
}

template <class T>
void VariantTraitsT<T>::Stream(WideOutStream& stream, const void* value) const {
    if constexpr (std::is_same_v<T, void*>) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%p", value);
        stream << FromUtf8(buffer);
    } else if constexpr (std::is_same_v<T, char*>) {
        stream << FromUtf8(static_cast<const char*>(value));
    } else if constexpr (std::is_same_v<T, WChar*>) {
        stream << static_cast<const WChar*>(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        stream << FromUtf8(As<T>(value));
    } else if constexpr (std::is_same_v<T, WString>) {
        stream << As<T>(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        stream << std::int32_t{As<bool>(value) ? 1 : 0};
    } else if constexpr (std::is_floating_point_v<T>) {
        stream << static_cast<double>(As<T>(value));
    } else if constexpr (std::is_signed_v<decltype(Number(As<T>(value)))>) {
        // Widening picks a numeric overload, so a char 'A' comes out as 65 here, while the
        // std::ostream version writes the letter. Branching on signedness keeps large unsigned
        // values from turning negative.
        stream << static_cast<std::int64_t>(Number(As<T>(value)));
    } else {
        stream << static_cast<std::uint64_t>(Number(As<T>(value)));
    }
}

template <class T>
void VariantTraitsT<T>::Stream(std::ostream& stream, const void* value) const {
    if constexpr (std::is_same_v<T, void*>) {
        stream << value;
    } else if constexpr (std::is_same_v<T, char*>) {
        stream << static_cast<const char*>(value);
    } else if constexpr (std::is_same_v<T, WChar*>) {
        stream << ToUtf8(static_cast<const WChar*>(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        stream << As<T>(value);
    } else if constexpr (std::is_same_v<T, WString>) {
        stream << ToUtf8(As<T>(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        stream << (As<bool>(value) ? '1' : '0');
    } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, unsigned char>) {
        stream << static_cast<char>(As<T>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        // Shares its formatter with the wide stream, so both give the same digits whatever
        // precision is set on this stream.
        stream << FormatDouble(static_cast<double>(As<T>(value)));
    } else {
        stream << static_cast<std::int64_t>(Number(As<T>(value)));
    }
}

template <class T>
void VariantTraitsT<T>::Unstream(BinaryStream& stream, void* value) const {
    // Pointer kinds take no bytes and leave value as it was, although Stream does write the text
    // of char* and WChar* kinds.
    if constexpr (std::is_pointer_v<T>) {
        (void)stream;
        (void)value;
    } else if constexpr (std::is_same_v<T, DateTime> || std::is_same_v<T, std::string> ||
                         std::is_same_v<T, WString> || std::is_same_v<T, bool> ||
                         std::is_floating_point_v<T>) {
        stream >> *static_cast<T*>(value);
    } else {
        // Reading the underlying type first and casting afterwards is what lets an enum kind be
        // read. If the read throws, the old value stays, because the assignment comes after it.
        decltype(Number(T{})) number{};
        stream >> number;
        *static_cast<T*>(value) = static_cast<T>(number);
    }
}

// For the string and text kinds COPY makes a duplicate, and any other mode hands over the source
// pointer itself. Free must later get the same mode: freeing a reference as a copy would release
// memory that belongs to someone else. Numbers, bool and DateTime are refused with logic_error.
template <class T>
void VariantTraitsT<T>::Copy(const void* source, void** destination, AllocType::Type mode) const {
    if constexpr (std::is_same_v<T, char*>) {
        CopyText<char>(source, destination, mode);
    } else if constexpr (std::is_same_v<T, WChar*>) {
        CopyText<WChar>(source, destination, mode);
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, WString>) {
        *destination = mode == AllocType::COPY ? new T(As<T>(source)) : const_cast<void*>(source);
    } else if constexpr (std::is_same_v<T, void*>) {
        (void)mode;
        *destination = const_cast<void*>(source);
    } else {
        (void)source;
        (void)destination;
        (void)mode;
        throw std::logic_error("VariantTraitsT<T>::Copy not specialized!");
    }
}

// Undoes Copy kind by kind: text blocks return to the memory pool and string objects go to delete,
// and the two must not be mixed. A REFERENCE is only forgotten. The pointer is nulled in each
// branch that returns, so no stale address is left behind.
template <class T>
void VariantTraitsT<T>::Free(void** value, AllocType::Type mode) const {
    if constexpr (std::is_same_v<T, char*> || std::is_same_v<T, WChar*>) {
        if (mode != AllocType::REFERENCE) {
            MemoryPool::Delete(*value);
        }
        *value = nullptr;
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, WString>) {
        if (mode != AllocType::REFERENCE) {
            delete static_cast<T*>(*value);
        }
        *value = nullptr;
    } else if constexpr (std::is_same_v<T, void*>) {
        (void)mode;
        *value = nullptr;
    } else {
        (void)value;
        (void)mode;
        throw std::logic_error("VariantTraitsT<T>::Free not specialized!");
    }
}

namespace {

// -1, 0 or 1.
template <class T>
int Compare(const void* a, const void* b) {
    if constexpr (std::is_same_v<T, char*>) {
        const int result = std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
        return result < 0 ? -1 : result > 0 ? 1 : 0;
    } else if constexpr (std::is_same_v<T, WChar*>) {
        return CompareWide(static_cast<const WChar*>(a), static_cast<const WChar*>(b));
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, WString>) {
        const int result = As<T>(a).compare(As<T>(b));
        return result < 0 ? -1 : result > 0 ? 1 : 0;
    } else if constexpr (std::is_same_v<T, void*>) {
        // Ordering unrelated pointers with < is unspecified in C++, while their integer forms can
        // be compared.
        const auto x = reinterpret_cast<std::uintptr_t>(a);
        const auto y = reinterpret_cast<std::uintptr_t>(b);
        return x < y ? -1 : x > y ? 1 : 0;
    } else {
        const auto x = Number(As<T>(a));
        const auto y = Number(As<T>(b));
        // A NaN on either side gives 0, as neither test holds.
        return x < y ? -1 : y < x ? 1 : 0;
    }
}

}  // namespace

template <class T>
bool VariantTraitsT<T>::Equal(const void* a, const void* b) const {
    // Compare gives 0 when a NaN is involved, which would make NaN equal to every number; == gives
    // false, even for NaN against itself.
    if constexpr (std::is_floating_point_v<T>) {
        return As<T>(a) == As<T>(b);
    } else {
        return Compare<T>(a, b) == 0;
    }
}

template <class T>
bool VariantTraitsT<T>::Less(const void* a, const void* b) const {
    return Compare<T>(a, b) < 0;
}

template <class T>
bool VariantTraitsT<T>::Greater(const void* a, const void* b) const {
    return Compare<T>(a, b) > 0;
}

// The method bodies live in this source file, so other translation units can link only against the
// kinds instantiated here. These lines must stay below the definitions, because an explicit
// instantiation covers just the members defined by then.
template class VariantTraitsT<bool>;
template class VariantTraitsT<char>;
template class VariantTraitsT<std::int16_t>;
template class VariantTraitsT<std::int32_t>;
template class VariantTraitsT<Long>;
template class VariantTraitsT<float>;
template class VariantTraitsT<double>;
template class VariantTraitsT<unsigned char>;
template class VariantTraitsT<std::uint16_t>;
template class VariantTraitsT<std::uint32_t>;
template class VariantTraitsT<ULong>;
template class VariantTraitsT<char*>;
template class VariantTraitsT<WChar*>;
template class VariantTraitsT<DateTime>;
template class VariantTraitsT<std::string>;
template class VariantTraitsT<WString>;
template class VariantTraitsT<void*>;

// The methods above work on their arguments alone, so one object per kind can serve any number of
// values.
const VariantTraitsT<bool> g_VariantTraitsBoolType;
const VariantTraitsT<char> g_VariantTraitsCharType;
const VariantTraitsT<std::int16_t> g_VariantTraitsShortType;
const VariantTraitsT<std::int32_t> g_VariantTraitsIntType;
const VariantTraitsT<Long> g_VariantTraitsLongType;
const VariantTraitsT<float> g_VariantTraitsFloatType;
const VariantTraitsT<double> g_VariantTraitsDoubleType;
const VariantTraitsT<unsigned char> g_VariantTraitsUCharType;
const VariantTraitsT<std::uint16_t> g_VariantTraitsUShortType;
const VariantTraitsT<std::uint32_t> g_VariantTraitsUIntType;
const VariantTraitsT<ULong> g_VariantTraitsULongType;
const VariantTraitsT<char*> g_VariantTraitsCharPType;
const VariantTraitsT<WChar*> g_VariantTraitsWCharPType;
const VariantTraitsT<DateTime> g_VariantTraitsDateTimeType;
const VariantTraitsT<std::string> g_VariantTraitsStringType;
const VariantTraitsT<WString> g_VariantTraitsWStringType;
const VariantTraitsT<void*> g_VariantTraitsPointerType;

}  // namespace Vrel
