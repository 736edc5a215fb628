// The typed value of the libraries: a boolean, an integer or floating kind, a date, a narrow
// (UTF-8) or wide text, a raw pointer, or a value of a kind that caller-supplied traits
// describe; converted, compared, printed, streamed and exchanged with Windows VARIANTs.
// A variant is a value: one thread at a time.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "Vrel/DateTime.h"
#include "Vrel/VariantTraits.h"
#include "VrelBase/BaseException.h"
#include "VrelBase/BinaryStream.h"
#include "VrelBase/WString.h"
#include "platform/Variant.h"

namespace Vrel {

class WideOutStream;

class Variant {
public:
    class VariantException : public ExceptionPattern<VariantException, Exception> {
    public:
        using ExceptionPattern::ExceptionPattern;
    };
    class InvalidConversionException
        : public ExceptionPattern<InvalidConversionException, VariantException> {
    public:
        using ExceptionPattern::ExceptionPattern;
    };

    Variant();
    Variant(const Variant& other);
    Variant(bool value);                                                 // NOLINT: values convert
    Variant(char value);                                                 // NOLINT
    Variant(std::int16_t value);                                         // NOLINT
    Variant(std::int32_t value);                                         // NOLINT
    Variant(Long value);                                                 // NOLINT
    Variant(float value);                                                // NOLINT
    Variant(double value);                                               // NOLINT
    Variant(unsigned char value);                                        // NOLINT
    Variant(std::uint16_t value);                                        // NOLINT
    Variant(std::uint32_t value);                                        // NOLINT
    Variant(ULong value);                                                // NOLINT
    Variant(const DateTime& value);                                      // NOLINT
    Variant(const char* text, AllocType::Type mode = AllocType::COPY);   // NOLINT
    Variant(const WChar* text, AllocType::Type mode = AllocType::COPY);  // NOLINT
    Variant(const std::string& text, AllocType::Type mode = AllocType::COPY);  // NOLINT
    Variant(const WString& text, AllocType::Type mode = AllocType::COPY);      // NOLINT
    Variant(void* pointer, AllocType::Type mode);
    Variant(const void* data, const VariantTraits* traits, AllocType::Type mode);
    explicit Variant(const platform::VARIANT& value);
    ~Variant();

    Variant& operator=(const Variant& other);

    DataType::Type GetType() const;
    bool IsNull() const;

    std::int32_t AsLong() const;
    std::uint32_t AsULong() const;
    bool AsBool() const;
    char AsChar() const;
    std::int16_t AsShort() const;
    std::int32_t AsInt() const;
    unsigned char AsUChar() const;
    std::uint16_t AsUShort() const;
    std::uint32_t AsUInt() const;
    double AsDouble() const;
    float AsFloat() const;
    DateTime AsDateTime(const std::string& format = std::string()) const;
    const char* AsCharP() const;
    const WChar* AsWCharP() const;
    const void* AsPointer() const;
    std::string AsString() const;
    WString AsWString() const;
    Variant As(DataType::Type type) const;
    // A new VARIANT; the caller frees a BSTR in it.
    platform::VARIANT AsWindowsVariant() const;

    explicit operator bool() const { return AsBool(); }
    explicit operator char() const { return AsChar(); }
    explicit operator unsigned char() const { return AsUChar(); }
    explicit operator std::int16_t() const { return AsShort(); }
    explicit operator std::uint16_t() const { return AsUShort(); }
    explicit operator std::int32_t() const { return AsInt(); }
    explicit operator std::uint32_t() const { return AsUInt(); }
    explicit operator float() const { return AsFloat(); }
    explicit operator double() const { return AsDouble(); }
    explicit operator const char*() const { return AsCharP(); }
    explicit operator const WChar*() const { return AsWCharP(); }
    explicit operator const void*() const { return AsPointer(); }
    explicit operator std::string() const { return AsString(); }
    explicit operator WString() const { return AsWString(); }
    explicit operator DateTime() const { return AsDateTime(); }

    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const;
    bool operator<(const Variant& other) const;
    bool operator<=(const Variant& other) const;
    bool operator>(const Variant& other) const;
    bool operator>=(const Variant& other) const;

    void Stream(std::ostream& stream) const;
    void Stream(WideOutStream& stream) const;
    // The kind code (4 bytes), then the value for kinds 1 to 16.
    void Stream(BinaryStream& stream) const;
    // Zero-terminated texts come back as standard strings.
    void Unstream(BinaryStream& stream);

private:
    enum Relation { EQUAL, LESS, GREATER };

    bool HoldsPointer() const;
    void* StoredPointer() const;
    void SetPointer(void* pointer);
    const void* ValueArgument() const;
    template <class T>
    void SetScalar(const VariantTraits& traits, T value);
    template <class T>
    T Scalar() const;
    void Free();
    bool Compare(const Variant& other, Relation relation) const;

    const VariantTraits* m_traits;
    AllocType::Type m_alloc;
    alignas(8) unsigned char m_value[8];
};

}  // namespace Vrel
