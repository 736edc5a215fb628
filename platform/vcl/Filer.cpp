/*
 * Streams the properties of objects to and from a tagged binary format through a buffer, and keeps
 * a registry that finds classes by name. TWriter walks an object's property list, leaves out
 * default values and puts a type byte before each value it writes; TReader takes a name, finds the
 * property and reads a value of a matching type. Nested objects become dotted names, while
 * collections become lists of items. Both sides call the object's DefineProperties and use their
 * own half of the callbacks. A writer method and its reader must change together, because a wrong
 * byte count makes everything after it unreadable.
 */
#include "vcl/Filer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "vcl/Exception.h"
#include "vcl/StringCompare.h"

namespace vcl {

// Widens a double to the 80-bit extended format, little-endian: 8 bytes of mantissa, then 15 bits
// of exponent and the sign. Unlike a double, this format stores the leading 1 explicitly. 1.0 has
// mantissa 2^63 and exponent 16383, giving seven zero bytes, then 80 FF 3F. Zero keeps both fields
// 0 and only the sign.
void EncodeExtended(double value, std::uint8_t bytes[10]) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint16_t sign = (bits >> 63) != 0 ? 0x8000 : 0;
    const auto exponent = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    std::uint64_t mantissa = 0;
    std::int32_t extExponent = 0;
    if (exponent == 0x7FF) {
        extExponent = 0x7FFF;
        // Infinity and NaN keep their fraction bits, so they stay distinguishable in
        // DecodeExtended.
        mantissa = (std::uint64_t{1} << 63) | (fraction << 11);
    } else if (exponent != 0) {
        // Replaces the bias 1023 with 16383; the 52 fraction bits move up by 11 to sit right below
        // the explicit leading bit.
        extExponent = exponent - 1023 + 16383;
        mantissa = (std::uint64_t{1} << 63) | (fraction << 11);
    } else if (fraction != 0) {
        // A subnormal double is a normal extended value.
        int shift = __builtin_clzll(fraction);
        // Shifts the highest set bit to bit 63 and lowers the exponent to match. For the smallest
        // subnormal, fraction 1, the shift is 63 and the exponent 15309. The fraction must be
        // nonzero here, as counting leading zeros of 0 is undefined.
        mantissa = fraction << shift;
        extExponent = 16383 + 63 - 1074 - shift;
    }
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    }
    const auto top = static_cast<std::uint16_t>(sign | static_cast<std::uint16_t>(extExponent));
    bytes[8] = static_cast<std::uint8_t>(top);
    bytes[9] = static_cast<std::uint8_t>(top >> 8);
}

// Reverses EncodeExtended, and also accepts extended values that no double can hold exactly. Those
// beyond the range of doubles become infinity or shrink toward zero.
double DecodeExtended(const std::uint8_t bytes[10]) {
    std::uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i) {
        mantissa |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    const auto top = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
    const bool negative = (top & 0x8000) != 0;
    const std::int32_t exponent = top & 0x7FFF;
    double result;
    if (exponent == 0x7FFF) {
        // The shift drops the explicit leading bit; what remains is zero for infinity and nonzero
        // for NaN.
        result = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    } else if (mantissa == 0) {
        result = 0.0;
    } else {
        // Converting the mantissa rounds it to 53 bits; scaling is exact unless it leaves the
        // range of doubles.
        result =
            std::ldexp(static_cast<double>(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
    }
    return negative ? -result : result;
}

// At least 16 bytes are kept even for a zero or negative size. With an empty buffer TWriter::Write
// would loop without ever making progress.
TFiler::TFiler(TStream& stream, std::int32_t bufferSize)
    : m_stream(stream), m_buffer(static_cast<std::size_t>(std::max(bufferSize, 16))) {}

// --- writer -------------------------------------------------------------------------------

TWriter::TWriter(TStream& stream, std::int32_t bufferSize) : TFiler(stream, bufferSize) {}

// An exception leaving a destructor would end the program, so a failed write is swallowed here.
TWriter::~TWriter() {
    try {
        FlushBuffer();
    } catch (...) {
        // The caller that needs to know flushes first.
    }
}

// The buffer is marked empty before the write. If the stream throws, those bytes are dropped, and
// the flush in the destructor does not send them a second time.
void TWriter::FlushBuffer() {
    if (m_bufPos > 0) {
        std::int32_t count = m_bufPos;
        m_bufPos = 0;
        m_stream.WriteBuffer(m_buffer.data(), count);
    }
}

// Counts buffered bytes as if they had already reached the stream.
std::int64_t TWriter::Position() {
    return m_stream.GetPosition() + m_bufPos;
}

// Copies in pieces and flushes only when more data meets a full buffer. With 16 bytes of buffer, a
// write of 20 sends 16 and leaves 4 waiting, so data may stay here until FlushBuffer or the
// destructor.
void TWriter::Write(const void* data, std::int32_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    const auto size = static_cast<std::int32_t>(m_buffer.size());
    while (count > 0) {
        if (m_bufPos == size) {
            FlushBuffer();
        }
        std::int32_t n = std::min(count, size - m_bufPos);
        std::memcpy(m_buffer.data() + m_bufPos, bytes, static_cast<std::size_t>(n));
        m_bufPos += n;
        bytes += n;
        count -= n;
    }
}

void TWriter::WriteSignature() {
    Write("TPF0", 4);
}

void TWriter::WriteValue(TValueType type) {
    auto byte = static_cast<std::uint8_t>(type);
    Write(&byte, 1);
}

namespace {

// Writes the lowest byte first whatever the byte order of the machine. Going through the unsigned
// type makes the shifts work on the plain bit pattern: -2 as 16 bits gives FE FF.
template <typename T>
void PutLittle(std::uint8_t* out, T value) {
    using U = std::make_unsigned_t<T>;
    auto u = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out[i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
}

}  // namespace

// Picks the smallest signed form that holds the value, and ReadInteger accepts all three. 127
// takes one byte after the type, while 200 exceeds the signed byte range and is written as vaInt16
// with C8 00.
void TWriter::WriteInteger(std::int32_t value) {
    std::uint8_t bytes[4];
    if (value >= -128 && value <= 127) {
        WriteValue(TValueType::vaInt8);
        PutLittle(bytes, static_cast<std::int8_t>(value));
        Write(bytes, 1);
    } else if (value >= -32768 && value <= 32767) {
        WriteValue(TValueType::vaInt16);
        PutLittle(bytes, static_cast<std::int16_t>(value));
        Write(bytes, 2);
    } else {
        WriteValue(TValueType::vaInt32);
        PutLittle(bytes, value);
        Write(bytes, 4);
    }
}

void TWriter::WriteFloat(double value) {
    std::uint8_t bytes[10];
    EncodeExtended(value, bytes);
    WriteValue(TValueType::vaExtended);
    Write(bytes, 10);
}

// Stores the 8 bytes of the double unchanged, unlike WriteFloat, which widens to 10.
void TWriter::WriteDate(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::uint8_t bytes[8];
    PutLittle(bytes, bits);
    WriteValue(TValueType::vaDate);
    Write(bytes, 8);
}

// Up to 255 bytes the length fits in one byte; longer text gets its own type with a 4-byte length.
void TWriter::WriteString(const std::string& value) {
    std::uint8_t bytes[4];
    if (value.size() <= 255) {
        WriteValue(TValueType::vaString);
        bytes[0] = static_cast<std::uint8_t>(value.size());
        Write(bytes, 1);
    } else {
        WriteValue(TValueType::vaLString);
        PutLittle(bytes, static_cast<std::uint32_t>(value.size()));
        Write(bytes, 4);
    }
    Write(value.data(), static_cast<std::int32_t>(value.size()));
}

// The stored length counts UTF-16 units, not bytes, so ReadWideString doubles it.
void TWriter::WriteWideString(const std::u16string& value) {
    std::uint8_t bytes[4];
    WriteValue(TValueType::vaWString);
    PutLittle(bytes, static_cast<std::uint32_t>(value.size()));
    Write(bytes, 4);
    for (char16_t unit : value) {
        PutLittle(bytes, static_cast<std::uint16_t>(unit));
        Write(bytes, 2);
    }
}

void TWriter::WriteIdent(const std::string& ident) {
    WriteValue(TValueType::vaIdent);
    WriteStr(ident);
}

// Writes no type byte, so the reader must know from context that a name follows. The length is a
// single byte, which cuts longer text at 255 bytes. An empty string also serves as the end mark of
// a set.
void TWriter::WriteStr(const std::string& value) {
    auto length = static_cast<std::uint8_t>(std::min<std::size_t>(value.size(), 255));
    Write(&length, 1);
    Write(value.data(), length);
}

void TWriter::WritePropName(const std::string& name) {
    WriteStr(m_propPath + name);
}

// Property names inside an item are relative to that item, so the dotted prefix is put aside and
// restored afterwards. Each item is a list of its own inside the outer list; a null collection is
// written as an empty one.
void TWriter::WriteCollection(TCollection* collection) {
    std::string savedPath = std::exchange(m_propPath, std::string());
    WriteValue(TValueType::vaCollection);
    if (collection != nullptr) {
        for (std::int32_t i = 0; i < collection->Count(); ++i) {
            WriteListBegin();
            WriteProperties(*collection->Item(i));
            WriteListEnd();
        }
    }
    WriteListEnd();
    m_propPath = std::move(savedPath);
}

// Properties without a setter are skipped, since ReadPropValue would refuse them on loading. The
// object's own DefineProperties comes last and adds data that is not in the property list.
void TWriter::WriteProperties(TPersistent& instance) {
    for (const TPropInfo* info : GetPropList(instance.ClassType())) {
        if (info->HasSetter()) {
            WriteProperty(instance, *info);
        }
    }
    instance.DefineProperties(*this);
}

// Values equal to the declared default, zero floats, empty strings and null objects are left out.
// Loading therefore depends on the target object already holding those values, because nothing in
// the stream resets them.
void TWriter::WriteProperty(TPersistent& instance, const TPropInfo& info) {
    switch (info.kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkEnumeration:
        case TTypeKind::tkBoolean:
        case TTypeKind::tkSet: {
            std::int64_t value = info.getOrd(instance);
            if (info.defaultValue && *info.defaultValue == value) {
                return;
            }
            // Checked before the name is written, so a bad value does not leave a name in the
            // stream without its value.
            if (info.kind == TTypeKind::tkEnumeration &&
                (value < 0 || value >= static_cast<std::int64_t>(info.enumInfo->names.size()))) {
                throw EWriteError(FormatText("Invalid value of property %s", info.name.c_str()));
            }
            WritePropName(info.name);
            if (info.kind == TTypeKind::tkInteger) {
                WriteInteger(static_cast<std::int32_t>(value));
            } else if (info.kind == TTypeKind::tkBoolean) {
                WriteBoolean(value != 0);
            } else if (info.kind == TTypeKind::tkEnumeration) {
                WriteIdent(info.enumInfo->names[static_cast<std::size_t>(value)]);
            } else {
                WriteValue(TValueType::vaSet);
                // A set is a 32-bit mask in which bit i stands for name i; bits without a name are
                // not written. The empty name after the loop tells ReadSet where to stop.
                for (std::size_t i = 0; i < info.enumInfo->names.size() && i < 32; ++i) {
                    if ((static_cast<std::uint32_t>(value) >> i) & 1u) {
                        WriteStr(info.enumInfo->names[i]);
                    }
                }
                WriteStr(std::string());
            }
            return;
        }
        case TTypeKind::tkFloat: {
            double value = info.getFloat(instance);
            if (value == 0.0) {
                return;
            }
            WritePropName(info.name);
            WriteFloat(value);
            return;
        }
        case TTypeKind::tkString: {
            std::string value = info.getStr(instance);
            if (!value.empty()) {
                WritePropName(info.name);
                WriteString(value);
            }
            return;
        }
        case TTypeKind::tkWString: {
            std::u16string value = info.getWStr(instance);
            if (!value.empty()) {
                WritePropName(info.name);
                WriteWideString(value);
            }
            return;
        }
        case TTypeKind::tkClass: {
            TPersistent* nested = info.getObj(instance);
            if (nested == nullptr) {
                return;
            }
            if (auto* collection = dynamic_cast<TCollection*>(nested)) {
                WritePropName(info.name);
                WriteCollection(collection);
                return;
            }
            // A nested object has no record of its own: its properties appear with a prefix, such
            // as Font.Size for Size inside Font. TReader::ReadProperty follows the same path back.
            std::string savedPath = m_propPath;
            m_propPath += info.name + ".";
            WriteProperties(*nested);
            m_propPath = std::move(savedPath);
            return;
        }
    }
}

// The reading callback is ignored here, which lets one DefineProperties serve both loading and
// saving. Nothing is written, not even the name, when `hasData` is false.
void TWriter::DefineProperty(const std::string& name, const TReaderProc&,
                             const TWriterProc& writeData, bool hasData) {
    if (hasData && writeData) {
        WritePropName(name);
        writeData(*this);
    }
}

void TWriter::DefineBinaryProperty(const std::string& name, const TStreamProc&,
                                   const TStreamProc& writeData, bool hasData) {
    if (!hasData || !writeData) {
        return;
    }
    WritePropName(name);
    // Collected in memory first because the length has to precede the data.
    TMemoryStream data;
    writeData(data);
    std::uint8_t bytes[4];
    WriteValue(TValueType::vaBinary);
    PutLittle(bytes, static_cast<std::uint32_t>(data.GetSize()));
    Write(bytes, 4);
    Write(data.Memory(), static_cast<std::int32_t>(data.GetSize()));
}

// --- reader -------------------------------------------------------------------------------

namespace {

[[noreturn]] void StreamReadError() {
    throw EReadError(std::string("Stream read error"));
}

}  // namespace

TReader::TReader(TStream& stream, std::int32_t bufferSize) : TFiler(stream, bufferSize) {}

// Seeks back over bytes that were buffered but never consumed, so the next user of the stream
// starts where reading stopped. With 100 bytes buffered and 30 used, the seek is -70.
TReader::~TReader() {
    if (m_bufEnd > m_bufPos) {
        try {
            m_stream.Seek(m_bufPos - m_bufEnd, TSeekOrigin::soCurrent);
        } catch (...) {
            // A stream that cannot seek back keeps its position past the buffer.
        }
    }
}

// Always throws, which is why callers whose last statement is this call return nothing afterwards.
void TReader::InvalidValue() {
    throw EReadError(std::string("Invalid property value"));
}

// Call only when the buffer is used up, since its contents are replaced. The end of the stream is
// an error here, and both positions are then 0, so a later read tries the stream again.
void TReader::ReadBuffer() {
    m_bufEnd = m_stream.Read(m_buffer.data(), static_cast<std::int32_t>(m_buffer.size()));
    m_bufPos = 0;
    if (m_bufEnd <= 0) {
        m_bufEnd = 0;
        StreamReadError();
    }
}

// Refills as often as needed, so a value may lie across two buffers. It either delivers all
// `count` bytes or throws.
void TReader::Read(void* data, std::int32_t count) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    while (count > 0) {
        if (m_bufPos == m_bufEnd) {
            ReadBuffer();
        }
        std::int32_t n = std::min(count, m_bufEnd - m_bufPos);
        std::memcpy(bytes, m_buffer.data() + m_bufPos, static_cast<std::size_t>(n));
        m_bufPos += n;
        bytes += n;
        count -= n;
    }
}

// The stream is already past the whole buffer, so the unread part is subtracted.
std::int64_t TReader::Position() const {
    return m_stream.GetPosition() - (m_bufEnd - m_bufPos);
}

void TReader::ReadSignature() {
    char signature[4];
    Read(signature, 4);
    if (std::memcmp(signature, "TPF0", 4) != 0) {
        throw EReadError(std::string("Invalid stream format"));
    }
}

TValueType TReader::ReadValue() {
    std::uint8_t byte;
    Read(&byte, 1);
    return static_cast<TValueType>(byte);
}

// Peeks at the type byte. Stepping back by one is possible even after a refill, because the byte
// just read is still in the buffer; the same holds wherever a method steps back right after
// ReadValue.
TValueType TReader::NextValue() {
    TValueType type = ReadValue();
    --m_bufPos;
    return type;
}

void TReader::CheckValue(TValueType expected) {
    if (ReadValue() != expected) {
        // Leaves the position at the type byte that did not match.
        --m_bufPos;
        InvalidValue();
    }
}

// Accepts any of the three widths. The casts to signed types restore the sign: a vaInt8 byte of FF
// gives -1.
std::int32_t TReader::ReadInteger() {
    std::uint8_t bytes[4];
    switch (ReadValue()) {
        case TValueType::vaInt8:
            Read(bytes, 1);
            return static_cast<std::int8_t>(bytes[0]);
        case TValueType::vaInt16:
            Read(bytes, 2);
            return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
        case TValueType::vaInt32:
            Read(bytes, 4);
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) |
                                             (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                             (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                             (static_cast<std::uint32_t>(bytes[3]) << 24));
        default:
            --m_bufPos;
            InvalidValue();
    }
}

bool TReader::ReadBoolean() {
    TValueType type = ReadValue();
    if (type == TValueType::vaTrue) {
        return true;
    }
    if (type == TValueType::vaFalse) {
        return false;
    }
    --m_bufPos;
    InvalidValue();
}

// Also accepts integers. The type is only peeked at, so ReadInteger still finds it and rejects
// anything that is not a number.
double TReader::ReadFloat() {
    if (NextValue() == TValueType::vaExtended) {
        ReadValue();
        std::uint8_t bytes[10];
        Read(bytes, 10);
        return DecodeExtended(bytes);
    }
    return ReadInteger();
}

// Takes the raw 8-byte form of WriteDate or, failing that, an integer.
double TReader::ReadDate() {
    if (NextValue() == TValueType::vaDate) {
        ReadValue();
        std::uint8_t bytes[8];
        Read(bytes, 8);
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
        }
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    return ReadInteger();
}

std::uint32_t TReader::ReadLength() {
    std::uint8_t bytes[4];
    Read(bytes, 4);
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Delivers `count` bytes to the first target given: `narrow`, then `wide`, then the TStream behind
// `sink`. Memory grows with the data actually read, so a huge length in a short stream fails at
// its end instead of being allocated up front.
void TReader::ReadBytes(void* sink, std::uint32_t count, std::string* narrow,
                        std::u16string* wide) {
    // Must stay even, or a UTF-16 unit could be split between two chunks.
    constexpr std::uint32_t kStep = 65536;
    std::vector<std::uint8_t> chunk;
    auto* out = static_cast<TStream*>(sink);
    while (count > 0) {
        std::uint32_t n = std::min(count, kStep);
        chunk.resize(n);
        Read(chunk.data(), static_cast<std::int32_t>(n));
        if (narrow != nullptr) {
            narrow->append(reinterpret_cast<const char*>(chunk.data()), n);
        } else if (wide != nullptr) {
            for (std::uint32_t i = 0; i + 1 < n; i += 2) {
                wide->push_back(static_cast<char16_t>(chunk[i] | (chunk[i + 1] << 8)));
            }
        } else if (out != nullptr) {
            out->WriteBuffer(chunk.data(), static_cast<std::int32_t>(n));
        }
        count -= n;
    }
}

std::string TReader::ReadString() {
    std::string result;
    TValueType type = ReadValue();
    if (type == TValueType::vaString) {
        std::uint8_t length;
        Read(&length, 1);
        ReadBytes(nullptr, length, &result, nullptr);
    } else if (type == TValueType::vaLString) {
        ReadBytes(nullptr, ReadLength(), &result, nullptr);
    } else {
        --m_bufPos;
        InvalidValue();
    }
    return result;
}

std::u16string TReader::ReadWideString() {
    CheckValue(TValueType::vaWString);
    std::uint32_t units = ReadLength();
    // Keeps the doubled byte count below within 32 bits.
    if (units > 0x7FFFFFFFu) {
        StreamReadError();
    }
    std::u16string result;
    ReadBytes(nullptr, units * 2, nullptr, &result);
    return result;
}

std::string TReader::ReadStr() {
    std::uint8_t length;
    Read(&length, 1);
    std::string result;
    ReadBytes(nullptr, length, &result, nullptr);
    return result;
}

// The values false, true and nil have type bytes of their own and no text, so their names are
// supplied here.
std::string TReader::ReadIdent() {
    TValueType type = ReadValue();
    switch (type) {
        case TValueType::vaIdent:
            return ReadStr();
        case TValueType::vaFalse:
            return "False";
        case TValueType::vaTrue:
            return "True";
        case TValueType::vaNil:
            return "nil";
        default:
            --m_bufPos;
            InvalidValue();
    }
}

// Collects names until the empty one; ordinals 0 and 2 give the mask 5. Ordinals from 32 up do not
// fit the mask and are refused, as are unknown names.
std::uint32_t TReader::ReadSet(const TEnumInfo& info) {
    std::uint32_t mask = 0;
    for (;;) {
        std::string name = ReadStr();
        if (name.empty()) {
            return mask;
        }
        std::int32_t ordinal = info.OrdinalOf(name);
        if (ordinal < 0 || ordinal >= 32) {
            InvalidValue();
        }
        mask |= 1u << ordinal;
    }
}

// Expects the vaCollection byte to have been consumed already, and consumes the end of the list
// itself.
void TReader::ReadCollection(TCollection* collection) {
    collection->BeginUpdate();
    try {
        // Existing items are removed only if the stream holds at least one; an empty list leaves
        // the collection as it was.
        if (!EndOfList()) {
            collection->Clear();
        }
        while (!EndOfList()) {
            TValueType next = NextValue();
            // An integer in front of an item is accepted and dropped; WriteCollection does not
            // write one.
            if (next == TValueType::vaInt8 || next == TValueType::vaInt16 ||
                next == TValueType::vaInt32) {
                ReadInteger();
            }
            TCollectionItem* item = collection->Add();
            ReadListBegin();
            while (!EndOfList()) {
                ReadProperty(*item);
            }
            ReadListEnd();
        }
        ReadListEnd();
    } catch (...) {
        // Keeps BeginUpdate paired when an item fails to load; the items added so far remain.
        collection->EndUpdate();
        throw;
    }
    collection->EndUpdate();
}

// Reads a name and then its value. For Font.Size the loop looks up Font, moves to the object it
// returns and leaves Size for the final lookup. Every part before the last dot must be an existing
// class property with a non-null object, as nothing is created here.
void TReader::ReadProperty(TPersistent& instance) {
    std::string path = ReadStr();
    TPersistent* target = &instance;
    std::size_t start = 0;
    for (std::size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', start)) {
        std::string part = path.substr(start, dot - start);
        const TPropInfo* info = GetPropInfo(target->ClassType(), part);
        TPersistent* nested = nullptr;
        if (info != nullptr && info->kind == TTypeKind::tkClass) {
            nested = info->getObj(*target);
        }
        if (nested == nullptr) {
            throw EReadError(FormatText("Property %s does not exist", path.c_str()));
        }
        target = nested;
        start = dot + 1;
    }
    std::string name = path.substr(start);
    const TPropInfo* info = GetPropInfo(target->ClassType(), name);
    if (info != nullptr) {
        ReadPropValue(*target, *info);
        return;
    }
    // Not a listed property, so the object is asked through DefineProperties. The callbacks
    // compare their names with m_propName, and the one that matches sets m_propHandled.
    m_propName = name;
    m_propHandled = false;
    target->DefineProperties(*this);
    m_propName.clear();
    if (!m_propHandled) {
        throw EReadError(FormatText("Property %s does not exist", path.c_str()));
    }
}

// The property's kind decides which type is read, so a stream holding another type fails instead
// of being converted, apart from integers read as floats.
void TReader::ReadPropValue(TPersistent& instance, const TPropInfo& info) {
    if (!info.HasSetter()) {
        throw EReadError(FormatText("Property %s is read-only", info.name.c_str()));
    }
    switch (info.kind) {
        case TTypeKind::tkInteger:
            info.setOrd(instance, ReadInteger());
            return;
        case TTypeKind::tkBoolean:
            info.setOrd(instance, ReadBoolean() ? 1 : 0);
            return;
        case TTypeKind::tkEnumeration: {
            std::int32_t ordinal = info.enumInfo->OrdinalOf(ReadIdent());
            if (ordinal < 0) {
                InvalidValue();
            }
            info.setOrd(instance, ordinal);
            return;
        }
        case TTypeKind::tkSet:
            CheckValue(TValueType::vaSet);
            info.setOrd(instance, ReadSet(*info.enumInfo));
            return;
        case TTypeKind::tkFloat:
            info.setFloat(instance, ReadFloat());
            return;
        case TTypeKind::tkString:
            info.setStr(instance, ReadString());
            return;
        case TTypeKind::tkWString:
            info.setWStr(instance, ReadWideString());
            return;
        case TTypeKind::tkClass: {
            // Only collections are read as a value of class kind; other nested objects are reached
            // by dotted names. The cast also gives null for a null object.
            auto* collection = dynamic_cast<TCollection*>(info.getObj(instance));
            if (collection == nullptr || NextValue() != TValueType::vaCollection) {
                InvalidValue();
            }
            ReadValue();
            ReadCollection(collection);
            return;
        }
    }
}

// Runs at most one callback per name: once a match is found, later definitions are passed over.
// Names are compared with CompareText, and the writing callback and `hasData` play no part in
// loading.
void TReader::DefineProperty(const std::string& name, const TReaderProc& readData,
                             const TWriterProc&, bool) {
    if (!m_propHandled && readData && CompareText(name, m_propName) == 0) {
        m_propHandled = true;
        readData(*this);
    }
}

void TReader::DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                                   const TStreamProc&, bool) {
    if (m_propHandled || !readData || CompareText(name, m_propName) != 0) {
        return;
    }
    m_propHandled = true;
    CheckValue(TValueType::vaBinary);
    // The callback gets a separate stream holding exactly the stored bytes. It cannot read into
    // the next property, and leaving data unread does not disturb this reader.
    TMemoryStream data;
    ReadBytes(&data, ReadLength(), nullptr, nullptr);
    // Filling the stream moved its position to the end.
    data.SetPosition(0);
    readData(data);
}

// --- class registry -----------------------------------------------------------------------

namespace {

struct ClassRegistry {
    std::mutex mutex;
    std::map<std::string, TClass> classes;  // keyed by the ASCII lower-case name
};

// Created on first use, so classes can be registered from static initializers whatever order they
// run in.
ClassRegistry& Registry() {
    static ClassRegistry registry;
    return registry;
}

// Folds only A to Z, independently of the locale; other bytes keep their value, so they must match
// exactly.
std::string Key(const std::string& name) {
    std::string key = name;
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return key;
}

}  // namespace

// Registering the same class twice does nothing. A different class under the same name is refused
// and the first stays, and names that differ only in case count as the same.
void RegisterClass(TClass cls) {
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto [it, inserted] = registry.classes.emplace(Key(cls->name), cls);
    if (!inserted && it->second != cls) {
        throw EFilerError(FormatText("A class named %s already exists", cls->name));
    }
}

// Each class is registered under its own lock; if one is refused, those before it stay registered.
void RegisterClasses(std::initializer_list<TClass> classes) {
    for (TClass cls : classes) {
        RegisterClass(cls);
    }
}

void UnRegisterClass(TClass cls) {
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.classes.find(Key(cls->name));
    // Removes the entry only if it belongs to this class, so a class that was never accepted
    // cannot remove another of the same name.
    if (found != registry.classes.end() && found->second == cls) {
        registry.classes.erase(found);
    }
}

// Returns null for an unknown name, whereas FindClass throws.
TClass GetClass(const std::string& name) {
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto found = registry.classes.find(Key(name));
    return found == registry.classes.end() ? nullptr : found->second;
}

TClass FindClass(const std::string& name) {
    TClass cls = GetClass(name);
    if (cls == nullptr) {
        throw EClassNotFound(FormatText("Class %s not found", name.c_str()));
    }
    return cls;
}

}  // namespace vcl
