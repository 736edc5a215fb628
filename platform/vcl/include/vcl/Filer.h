// The binary property format of the filers ("TPF0" signature, tagged values, lists, dotted
// names of nested properties, collections, defined properties) and the name-to-class registry.
// Value tags and payloads, numbers little-endian:
//   0 end of list | 1 begin of list | 2 int8 | 3 int16 | 4 int32 | 5 80-bit extended (10 bytes)
//   6 string (length byte + bytes) | 7 identifier (length byte + name) | 8 false | 9 true
//   10 binary (4-byte length + bytes) | 11 set (names, each length byte + chars, then a 0 byte)
//   12 long string (4-byte length + bytes) | 13 nil | 14 collection (items as lists, then 0)
//   17 date (8-byte double) | 18 wide string (4-byte length in units + UTF-16LE)
// A property entry is its name (length byte + characters, no tag) followed by one value.
// Not thread-safe: a filer belongs to one thread; the class registry has its own lock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vcl/Persistent.h"
#include "vcl/Stream.h"

namespace vcl {

enum class TValueType : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaDate = 17,
    vaWString = 18,
};

// 80-bit extended precision, without long double: sign, 15-bit exponent, 64-bit mantissa with
// its integer bit. Decoding rounds to the nearest double (overflow gives infinity).
void EncodeExtended(double value, std::uint8_t bytes[10]);
double DecodeExtended(const std::uint8_t bytes[10]);

using TReaderProc = std::function<void(TReader&)>;
using TWriterProc = std::function<void(TWriter&)>;
using TStreamProc = std::function<void(TStream&)>;

class TFiler : public TObject {
public:
    TFiler(TStream& stream, std::int32_t bufferSize);
    ~TFiler() override = default;

    TStream& Stream() const { return m_stream; }
    virtual void DefineProperty(const std::string& name, const TReaderProc& readData,
                                const TWriterProc& writeData, bool hasData) = 0;
    virtual void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                                      const TStreamProc& writeData, bool hasData) = 0;

protected:
    TStream& m_stream;
    std::vector<std::uint8_t> m_buffer;
    std::int32_t m_bufPos = 0;
    std::int32_t m_bufEnd = 0;
};

class TWriter : public TFiler {
public:
    TWriter(TStream& stream, std::int32_t bufferSize);
    // Flushes the buffer; a failure to write is lost here, so callers FlushBuffer first.
    ~TWriter() override;

    void FlushBuffer();
    // The stream position of the next byte written.
    std::int64_t Position();
    void Write(const void* data, std::int32_t count);

    void WriteSignature();
    void WriteListBegin() { WriteValue(TValueType::vaList); }
    void WriteListEnd() { WriteValue(TValueType::vaNull); }
    void WriteValue(TValueType type);
    void WriteInteger(std::int32_t value);
    void WriteBoolean(bool value) { WriteValue(value ? TValueType::vaTrue : TValueType::vaFalse); }
    void WriteFloat(double value);
    void WriteDate(double value);
    void WriteString(const std::string& value);
    void WriteWideString(const std::u16string& value);
    void WriteIdent(const std::string& ident);
    // A length byte and at most 255 characters, without a tag (names, set members).
    void WriteStr(const std::string& value);
    void WriteCollection(TCollection* collection);
    // The stored published properties in the order of the class's table, then its defined ones.
    void WriteProperties(TPersistent& instance);

    void DefineProperty(const std::string& name, const TReaderProc& readData,
                        const TWriterProc& writeData, bool hasData) override;
    void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                              const TStreamProc& writeData, bool hasData) override;

private:
    void WriteProperty(TPersistent& instance, const TPropInfo& info);
    void WritePropName(const std::string& name);

    std::string m_propPath;
};

class TReader : public TFiler {
public:
    TReader(TStream& stream, std::int32_t bufferSize);
    // Gives the unread buffered bytes back: the stream is left after the last byte read.
    ~TReader() override;

    void Read(void* data, std::int32_t count);
    std::int64_t Position() const;
    void ReadSignature();
    TValueType ReadValue();
    TValueType NextValue();
    bool EndOfList() { return NextValue() == TValueType::vaNull; }
    void ReadListBegin() { CheckValue(TValueType::vaList); }
    void ReadListEnd() { CheckValue(TValueType::vaNull); }
    std::int32_t ReadInteger();
    bool ReadBoolean();
    // Takes an extended value, or an integer value.
    double ReadFloat();
    // Takes a date value, or an integer value.
    double ReadDate();
    // Takes a string or long string value. Virtual, so that a reader may process the strings
    // of the properties it reads.
    virtual std::string ReadString();
    // Takes a wide string value.
    virtual std::u16string ReadWideString();
    std::string ReadIdent();
    std::string ReadStr();
    void ReadCollection(TCollection* collection);
    void ReadProperty(TPersistent& instance);
    void CheckValue(TValueType expected);

    void DefineProperty(const std::string& name, const TReaderProc& readData,
                        const TWriterProc& writeData, bool hasData) override;
    void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                              const TStreamProc& writeData, bool hasData) override;

private:
    void ReadPropValue(TPersistent& instance, const TPropInfo& info);
    std::uint32_t ReadSet(const TEnumInfo& info);
    std::uint32_t ReadLength();
    // Reads count bytes in bounded steps, so that a damaged length fails at the stream's end
    // instead of allocating first.
    void ReadBytes(void* sink, std::uint32_t count, std::string* narrow, std::u16string* wide);
    void ReadBuffer();
    [[noreturn]] static void InvalidValue();

    std::string m_propName;
    bool m_propHandled = false;
};

// The class registry: persistent classes found by name (compared without ASCII case).
void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
void UnRegisterClass(TClass cls);
// Raises EClassNotFound "Class %s not found" for an unknown name.
TClass FindClass(const std::string& name);
TClass GetClass(const std::string& name);

}  // namespace vcl
