// How each kind of variant value is named, printed, streamed, copied, freed and compared: one
// traits object per kind, exported as a global object that variants point to. A caller may
// supply traits of its own (kind 18). The objects are constant; any thread may use them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "Vrel/DateTime.h"
#include "VrelBase/BinaryStream.h"
#include "VrelBase/WString.h"

namespace Vrel {

class WideOutStream;

// The stored formats' 32-bit "long" and "unsigned long" kinds, as types of their own so that
// they stay apart from int and unsigned int.
enum class Long : std::int32_t {};
enum class ULong : std::uint32_t {};

struct DataType {
    enum Type {
        EMPTY = 0,
        BOOL = 1,
        CHAR = 2,
        SHORT = 3,
        INT = 4,
        LONG = 5,
        FLOAT = 6,
        DOUBLE = 7,
        UCHAR = 8,
        USHORT = 9,
        UINT = 10,
        ULONG = 11,
        CHARP = 12,
        WCHARP = 13,
        DATETIME = 14,
        STRING = 15,
        WSTRING = 16,
        POINTER = 17,
        CUSTOM = 18,
    };
};

struct AllocType {
    enum Type {
        COPY = 0,       // the variant makes its own copy and frees it
        REFERENCE = 1,  // the variant refers to the caller's data and frees nothing
        ADOPT = 2,      // the variant takes over the caller's block (MemoryPool::New) or string
    };
};

// `value` points at the variant's value slot for scalars and dates, and at the stored data (the
// text, the string object, the pointer's target) for the other kinds. For a caller's kind the
// variant passes the stored pointer to Copy and the location of the stored pointer to Free.
class VariantTraits {
public:
    virtual DataType::Type GetType() const = 0;
    virtual void Stream(BinaryStream& stream, const void* value) const = 0;
    virtual void Stream(WideOutStream& stream, const void* value) const = 0;
    virtual void Stream(std::ostream& stream, const void* value) const = 0;
    virtual void Unstream(BinaryStream& stream, void* value) const = 0;
    virtual void Copy(const void* source, void** destination, AllocType::Type mode) const = 0;
    virtual void Free(void** value, AllocType::Type mode) const = 0;
    virtual bool Equal(const void* a, const void* b) const = 0;
    virtual bool Less(const void* a, const void* b) const = 0;
    virtual bool Greater(const void* a, const void* b) const = 0;
    virtual ~VariantTraits();
};

template <class T>
class VariantTraitsT;

// The built-in kinds: scalars and dates (held in the value slot), texts and pointers.
template <class T>
class VariantTraitsT : public VariantTraits {
public:
    DataType::Type GetType() const override;
    void Stream(BinaryStream& stream, const void* value) const override;
    void Stream(WideOutStream& stream, const void* value) const override;
    void Stream(std::ostream& stream, const void* value) const override;
    void Unstream(BinaryStream& stream, void* value) const override;
    void Copy(const void* source, void** destination, AllocType::Type mode) const override;
    void Free(void** value, AllocType::Type mode) const override;
    bool Equal(const void* a, const void* b) const override;
    bool Less(const void* a, const void* b) const override;
    bool Greater(const void* a, const void* b) const override;
};

extern const VariantTraitsT<bool> g_VariantTraitsBoolType;
extern const VariantTraitsT<char> g_VariantTraitsCharType;
extern const VariantTraitsT<std::int16_t> g_VariantTraitsShortType;
extern const VariantTraitsT<std::int32_t> g_VariantTraitsIntType;
extern const VariantTraitsT<Long> g_VariantTraitsLongType;
extern const VariantTraitsT<float> g_VariantTraitsFloatType;
extern const VariantTraitsT<double> g_VariantTraitsDoubleType;
extern const VariantTraitsT<unsigned char> g_VariantTraitsUCharType;
extern const VariantTraitsT<std::uint16_t> g_VariantTraitsUShortType;
extern const VariantTraitsT<std::uint32_t> g_VariantTraitsUIntType;
extern const VariantTraitsT<ULong> g_VariantTraitsULongType;
extern const VariantTraitsT<char*> g_VariantTraitsCharPType;
extern const VariantTraitsT<WChar*> g_VariantTraitsWCharPType;
extern const VariantTraitsT<DateTime> g_VariantTraitsDateTimeType;
extern const VariantTraitsT<std::string> g_VariantTraitsStringType;
extern const VariantTraitsT<WString> g_VariantTraitsWStringType;
extern const VariantTraitsT<void*> g_VariantTraitsPointerType;

}  // namespace Vrel
