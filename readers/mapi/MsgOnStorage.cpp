#include "mapi/MsgOnStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "VrelBase/BaseException.h"
#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/Storage.h"
#include "VrelFile/StorageWriter.h"
#include "mapi/Attachments.h"

namespace MailReaders {

const platform::GUID CLSID_MailMessage = {
    0x00020D0B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

constexpr std::uint32_t PR_ROWID = 0x30000003;
constexpr std::uint32_t PR_HASATTACH_TAG = 0x0E1B000B;
constexpr std::uint32_t PT_SHORT = 0x0002;
constexpr std::uint32_t PT_FLOAT = 0x0004;
constexpr std::uint32_t PT_DOUBLE = 0x0005;
constexpr std::uint32_t PT_CURRENCY = 0x0006;
constexpr std::uint32_t PT_APPTIME = 0x0007;
constexpr std::uint32_t PT_I8 = 0x0014;
constexpr std::uint32_t PT_CLSID = 0x0048;
// Readable and writable, as the format marks the properties it stores.
constexpr std::uint32_t kPropertyFlags = 0x00000006;
constexpr int kMaxDepth = 8;
// A message file is read whole; larger ones are not taken.
constexpr std::int64_t kMaxFileSize = 0x7FFFFFFF;

const char16_t kPropertiesStream[] = u"__properties_version1.0";
const char16_t kRecipientPrefix[] = u"__recip_version1.0_#";
const char16_t kAttachmentPrefix[] = u"__attach_version1.0_#";
const char16_t kNamedProperties[] = u"__nameid_version1.0";
const char16_t kEmbeddedStorage[] = u"__substg1.0_3701000D";

enum class TLevel { Top, Embedded, Member };

std::size_t HeaderSize(TLevel level) {
    return level == TLevel::Top ? 32 : level == TLevel::Embedded ? 24 : 8;
}

Vrel::WString Hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return Vrel::WString(text, text + 8);
}

Vrel::WString ValueStreamName(std::uint32_t tag) {
    return u"__substg1.0_" + Hex8(tag);
}

void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::uint32_t GetU32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::uint64_t GetU64(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint64_t>(GetU32(bytes, at)) |
           (static_cast<std::uint64_t>(GetU32(bytes, at + 4)) << 32);
}

bool IsFixed(std::uint32_t type) {
    switch (type) {
        case PT_SHORT:
        case PT_LONG:
        case PT_FLOAT:
        case PT_ERROR:
        case PT_BOOLEAN:
        case PT_DOUBLE:
        case PT_CURRENCY:
        case PT_APPTIME:
        case PT_I8:
        case PT_SYSTIME:
            return true;
        default:
            return false;
    }
}

bool IsVariable(std::uint32_t type) {
    return type == PT_STRING8 || type == PT_UNICODE || type == PT_BINARY || type == PT_CLSID;
}

// A value of the tag's type: fixed-size values as 32 or 64 bits, texts and bytes as held.
bool FitsType(const TMapiPropValue& value) {
    const std::uint32_t type = PROP_TYPE(value.tag);
    switch (type) {
        case PT_BOOLEAN:
            return std::holds_alternative<bool>(value.value);
        case PT_SHORT:
        case PT_LONG:
        case PT_FLOAT:
        case PT_ERROR:
            return std::holds_alternative<std::int32_t>(value.value);
        case PT_DOUBLE:
        case PT_CURRENCY:
        case PT_APPTIME:
        case PT_I8:
        case PT_SYSTIME:
            return std::holds_alternative<std::int64_t>(value.value);
        case PT_STRING8:
            return std::holds_alternative<std::string>(value.value);
        case PT_UNICODE:
            return std::holds_alternative<std::u16string>(value.value);
        case PT_BINARY:
        case PT_CLSID:
            return std::holds_alternative<TEntryIdBytes>(value.value);
        default:
            return false;
    }
}

// The bytes of a string or binary value as its stream holds them.
std::string ValueBytes(const TMapiValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* wide = std::get_if<std::u16string>(&value)) {
        std::string bytes(wide->size() * 2, '\0');
        for (std::size_t i = 0; i < wide->size(); ++i) {
            bytes[2 * i] = static_cast<char>((*wide)[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<char>((*wide)[i] >> 8);
        }
        return bytes;
    }
    if (const auto* binary = std::get_if<TEntryIdBytes>(&value)) {
        return std::string(binary->begin(), binary->end());
    }
    return std::string();
}

// A string or binary value of the tag's type from stream bytes (a string's terminator, when
// stored, dropped).
TMapiValue ValueOfBytes(std::uint32_t type, const std::string& bytes) {
    if (type == PT_STRING8) {
        return bytes.substr(0, bytes.find('\0'));
    }
    if (type == PT_UNICODE) {
        std::u16string wide(bytes.size() / 2, u'\0');
        for (std::size_t i = 0; i < wide.size(); ++i) {
            wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                            (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        }
        return wide.substr(0, wide.find(u'\0'));
    }
    return TEntryIdBytes(bytes.begin(), bytes.end());
}

void SetValue(TMapiRow& row, const TMapiPropValue& value) {
    for (TMapiPropValue& held : row) {
        if (PROP_ID(held.tag) == PROP_ID(value.tag)) {
            held = value;
            return;
        }
    }
    row.push_back(value);
}

const TMapiPropValue* FindTag(const TMapiRow& row, std::uint32_t tag) {
    for (const TMapiPropValue& value : row) {
        if (value.tag == tag) {
            return &value;
        }
    }
    return nullptr;
}

HRESULT SetValues(TMapiRow& row, const TMapiRow& values) {
    for (const TMapiPropValue& value : values) {
        if (!FitsType(value)) {
            return MAPI_E_INVALID_PARAMETER;
        }
    }
    for (const TMapiPropValue& value : values) {
        SetValue(row, value);
    }
    return S_OK;
}

HRESULT GetValues(const TMapiRow& row, const std::vector<std::uint32_t>& tags, TMapiRow& values) {
    values.clear();
    bool missing = false;
    for (std::uint32_t tag : tags) {
        if (const TMapiPropValue* value = FindTag(row, tag)) {
            values.push_back(*value);
        } else {
            values.push_back(
                {PROP_TAG(PT_ERROR, PROP_ID(tag)), static_cast<std::int32_t>(MAPI_E_NOT_FOUND)});
            missing = true;
        }
    }
    return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

HRESULT OpenValueStream(const TMapiRow& row, std::uint32_t tag, TMapiInterface iid,
                        std::uint32_t flags, std::shared_ptr<IMapiObject>& object) {
    object.reset();
    if ((flags & (MAPI_MODIFY | MAPI_CREATE)) != 0) {
        return MAPI_E_NO_ACCESS;
    }
    if (iid != TMapiInterface::Stream) {
        return platform::E_NOINTERFACE;
    }
    const TMapiPropValue* value = FindTag(row, tag);
    if (value == nullptr || !IsVariable(PROP_TYPE(tag))) {
        return MAPI_E_NOT_FOUND;
    }
    object = std::make_shared<TMapiMemoryStream>(ValueBytes(value->value));
    return S_OK;
}

// A table of rows held whole: columns chosen by SetColumns (a missing one an error value), no
// restriction but none.
class TMsgTable : public IMapiTable {
public:
    explicit TMsgTable(std::vector<TMapiRow> rows) : m_rows(std::move(rows)) {}
    HRESULT SetColumns(const std::vector<std::uint32_t>& tags) override {
        m_columns = tags;
        return S_OK;
    }
    HRESULT Restrict(const TMapiRestriction* restriction) override {
        m_cursor = 0;
        return restriction == nullptr ? S_OK : MAPI_E_NO_SUPPORT;
    }
    HRESULT GetRowCount(std::uint32_t& count) override {
        count = static_cast<std::uint32_t>(m_rows.size());
        return S_OK;
    }
    HRESULT QueryRows(std::int32_t count, std::vector<TMapiRow>& rows) override {
        rows.clear();
        while (m_cursor < m_rows.size() && static_cast<std::int32_t>(rows.size()) < count) {
            const TMapiRow& row = m_rows[m_cursor++];
            if (m_columns.empty()) {
                rows.push_back(row);
            } else {
                TMapiRow projected;
                GetValues(row, m_columns, projected);
                rows.push_back(std::move(projected));
            }
        }
        return S_OK;
    }

private:
    std::vector<TMapiRow> m_rows;
    std::vector<std::uint32_t> m_columns;
    std::size_t m_cursor = 0;
};

// ---- writing ----

using VrelFile::OLE::StorageWriter;

bool AddStream(StorageWriter& writer, std::uint32_t parent, const Vrel::WString& name,
               const std::string& bytes) {
    return writer.AddStream(parent, name, bytes.data(), bytes.size()) != StorageWriter::NONE;
}

// The property stream of one object and the streams of its string and binary values.
bool WriteProperties(StorageWriter& writer, std::uint32_t storage, const TMapiRow& row,
                     const std::string& header, bool hasObject) {
    std::string entries = header;
    for (const TMapiPropValue& value : row) {
        const std::uint32_t type = PROP_TYPE(value.tag);
        if (!FitsType(value) || type == PT_ERROR || value.tag == PR_ATTACH_NUM ||
            value.tag == PR_ROWID) {
            continue;
        }
        std::string entry(16, '\0');
        PutU32(entry, 0, value.tag);
        PutU32(entry, 4, kPropertyFlags);
        if (IsFixed(type)) {
            std::uint64_t bits = 0;
            if (const auto* flag = std::get_if<bool>(&value.value)) {
                bits = *flag ? 1 : 0;
            } else if (const auto* number = std::get_if<std::int32_t>(&value.value)) {
                bits = static_cast<std::uint32_t>(*number);
            } else if (const auto* wide = std::get_if<std::int64_t>(&value.value)) {
                bits = static_cast<std::uint64_t>(*wide);
            }
            PutU32(entry, 8, static_cast<std::uint32_t>(bits));
            PutU32(entry, 12, static_cast<std::uint32_t>(bits >> 32));
        } else {
            const std::string bytes = ValueBytes(value.value);
            const std::size_t terminator = type == PT_STRING8 ? 1 : type == PT_UNICODE ? 2 : 0;
            PutU32(entry, 8, static_cast<std::uint32_t>(bytes.size() + terminator));
            if (!AddStream(writer, storage, ValueStreamName(value.tag), bytes)) {
                return false;
            }
        }
        entries += entry;
    }
    if (hasObject) {
        std::string entry(16, '\0');
        PutU32(entry, 0, PR_ATTACH_DATA_OBJ);
        PutU32(entry, 4, kPropertyFlags);
        PutU32(entry, 8, 0xFFFFFFFFu);
        entries += entry;
    }
    return AddStream(writer, storage, kPropertiesStream, entries);
}

bool WriteMessage(StorageWriter& writer, std::uint32_t storage, const TMsgStorageMessage& message,
                  TLevel level, int depth) {
    if (depth > kMaxDepth) {
        return false;
    }
    std::string header(HeaderSize(level), '\0');
    const auto recipients = static_cast<std::uint32_t>(message.recipients.size());
    const auto attachments = static_cast<std::uint32_t>(message.attachments.size());
    PutU32(header, 8, recipients);
    PutU32(header, 12, attachments);
    PutU32(header, 16, recipients);
    PutU32(header, 20, attachments);
    if (!WriteProperties(writer, storage, message.props, header, false)) {
        return false;
    }
    for (std::uint32_t i = 0; i < recipients; ++i) {
        const std::uint32_t member = writer.AddStorage(storage, kRecipientPrefix + Hex8(i));
        if (member == StorageWriter::NONE ||
            !WriteProperties(writer, member, message.recipients[i], std::string(8, '\0'), false)) {
            return false;
        }
    }
    for (std::uint32_t i = 0; i < attachments; ++i) {
        const TMsgStorageAttach& attach = *message.attachments[i];
        const std::uint32_t member = writer.AddStorage(storage, kAttachmentPrefix + Hex8(i));
        if (member == StorageWriter::NONE ||
            !WriteProperties(writer, member, attach.props, std::string(8, '\0'),
                             attach.embedded != nullptr)) {
            return false;
        }
        if (attach.embedded != nullptr) {
            const std::uint32_t inner = writer.AddStorage(member, kEmbeddedStorage);
            if (inner == StorageWriter::NONE ||
                !WriteMessage(writer, inner, *attach.embedded, TLevel::Embedded, depth + 1)) {
                return false;
            }
        }
    }
    if (level == TLevel::Top) {
        const std::uint32_t names = writer.AddStorage(storage, kNamedProperties);
        for (const char16_t* stream :
             {u"__substg1.0_00020102", u"__substg1.0_00030102", u"__substg1.0_00040102"}) {
            if (names == StorageWriter::NONE || !AddStream(writer, names, stream, std::string())) {
                return false;
            }
        }
    }
    return true;
}

// Writes all of the bytes; false on any failure.
bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return ::fsync(fd) == 0 && ::close(fd) == 0;
}

// ---- reading ----

using VrelFile::OLE::Storage;

std::string ReadNamed(const Storage& storage, const Vrel::WString& name) {
    VrelFile::MemoryBuffer out(4096);
    storage.ReadStream(name, out);
    std::string bytes;
    out.SeekG(0, VrelFile::MemoryBuffer::Begin, VrelFile::MemoryBuffer::Forward);
    out.Copy(bytes, out.Size());
    return bytes;
}

std::set<Vrel::WString> StreamNames(const Storage& storage) {
    std::set<Vrel::WString> names;
    for (const Storage::Item& item : storage.Streams()) {
        names.insert(item.name);
    }
    return names;
}

// The properties of one object; false for a property stream that is cut short.
bool ReadProperties(const Storage& storage, TLevel level, TMapiRow& row, bool& hasObject) {
    const std::string entries = ReadNamed(storage, kPropertiesStream);
    const std::size_t header = HeaderSize(level);
    if (entries.size() < header || (entries.size() - header) % 16 != 0) {
        return false;
    }
    hasObject = false;
    const std::set<Vrel::WString> streams = StreamNames(storage);
    // A property listed again is read once: the first entry of its id stays.
    std::set<std::uint32_t> seen;
    for (const TMapiPropValue& held : row) {
        seen.insert(PROP_ID(held.tag));
    }
    for (std::size_t at = header; at < entries.size(); at += 16) {
        const std::uint32_t tag = GetU32(entries, at);
        const std::uint32_t type = PROP_TYPE(tag);
        const std::uint64_t bits = GetU64(entries, at + 8);
        if (tag == PR_ATTACH_DATA_OBJ) {
            hasObject = true;
            continue;
        }
        if (!seen.insert(PROP_ID(tag)).second) {
            continue;
        }
        TMapiPropValue value{tag, false};
        if (type == PT_BOOLEAN) {
            value.value = (bits & 0xFFFF) != 0;
        } else if (type == PT_SHORT || type == PT_LONG || type == PT_FLOAT || type == PT_ERROR) {
            value.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
        } else if (IsFixed(type)) {
            value.value = static_cast<std::int64_t>(bits);
        } else if (IsVariable(type)) {
            const Vrel::WString name = ValueStreamName(tag);
            if (streams.count(name) == 0) {
                continue;  // a value whose stream is missing is absent
            }
            value.value = ValueOfBytes(type, ReadNamed(storage, name));
        } else {
            continue;  // multi-valued and other kinds are not kept
        }
        row.push_back(std::move(value));
    }
    return true;
}

// The members of a storage whose names are the prefix and eight hex digits, by their number.
std::vector<std::pair<std::uint32_t, std::uint32_t>> NumberedMembers(const Storage& storage,
                                                                     const Vrel::WString& prefix) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> members;
    for (const Storage::Item& item : storage.Storages()) {
        if (item.name.size() != prefix.size() + 8 || item.name.compare(0, prefix.size(), prefix)) {
            continue;
        }
        std::uint32_t number = 0;
        bool ok = true;
        for (std::size_t i = prefix.size(); i < item.name.size() && ok; ++i) {
            const char16_t c = item.name[i];
            const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                              : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                                       : -1;
            ok = digit >= 0;
            number = (number << 4) | static_cast<std::uint32_t>(digit < 0 ? 0 : digit);
        }
        if (ok) {
            members.emplace_back(number, item.entry);
        }
    }
    std::sort(members.begin(), members.end());
    return members;
}

bool ReadMessage(const Storage& storage, TLevel level, int depth, TMsgStorageMessage& message) {
    if (depth > kMaxDepth) {
        return false;
    }
    bool hasObject = false;
    if (!ReadProperties(storage, level, message.props, hasObject)) {
        return false;
    }
    for (const auto& [number, entry] : NumberedMembers(storage, kRecipientPrefix)) {
        TMapiRow row;
        if (!ReadProperties(*storage.OpenStorage(entry), TLevel::Member, row, hasObject)) {
            return false;
        }
        SetValue(row, {PR_ROWID, static_cast<std::int32_t>(message.recipients.size())});
        message.recipients.push_back(std::move(row));
    }
    for (const auto& [number, entry] : NumberedMembers(storage, kAttachmentPrefix)) {
        auto attach = std::make_shared<TMsgStorageAttach>();
        const Vrel::SmartPtr<Storage> member = storage.OpenStorage(entry);
        if (!ReadProperties(*member, TLevel::Member, attach->props, hasObject)) {
            return false;
        }
        if (hasObject) {
            for (const Storage::Item& item : member->Storages()) {
                if (item.name == kEmbeddedStorage) {
                    attach->embedded = std::make_shared<TMsgStorageMessage>();
                    if (!ReadMessage(*member->OpenStorage(item.entry), TLevel::Embedded, depth + 1,
                                     *attach->embedded)) {
                        return false;
                    }
                }
            }
        }
        message.attachments.push_back(std::move(attach));
    }
    if (FindTag(message.props, PR_HASATTACH_TAG) == nullptr) {
        SetValue(message.props, {PR_HASATTACH_TAG, !message.attachments.empty()});
    }
    return true;
}

bool ReadFileBytes(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileSize) {
        ::close(fd);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(done);
    return true;
}

// ---- copying ----

// The value of a tag that GetProps gave as an error: a string or binary read from its stream.
bool ReadValueStream(IMapiProp& source, std::uint32_t tag, TMapiPropValue& value) {
    if (!IsVariable(PROP_TYPE(tag))) {
        return false;
    }
    std::shared_ptr<IMapiObject> object;
    if (source.OpenProperty(tag, TMapiInterface::Stream, 0, object) < 0) {
        return false;
    }
    auto* stream = dynamic_cast<IMapiStream*>(object.get());
    if (stream == nullptr) {
        return false;
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        std::uint32_t read = 0;
        if (stream->Read(buffer, sizeof buffer, &read) < 0) {
            return false;
        }
        if (read == 0) {
            break;
        }
        bytes.append(buffer, read);
        if (bytes.size() >= static_cast<std::size_t>(kMaxFileSize)) {
            return false;
        }
    }
    value = {tag, ValueOfBytes(PROP_TYPE(tag), bytes)};
    return true;
}

bool Excluded(const std::vector<std::uint32_t>& excluded, std::uint32_t tag) {
    return std::any_of(excluded.begin(), excluded.end(),
                       [tag](std::uint32_t e) { return PROP_ID(e) == PROP_ID(tag); });
}

// The properties of an object but the excluded ones and object values.
HRESULT CopyProps(IMapiProp& source, const std::vector<std::uint32_t>& excluded, TMapiRow& target) {
    std::vector<std::uint32_t> tags;
    HRESULT result = source.GetPropList(tags);
    if (result < 0) {
        return result;
    }
    tags.erase(std::remove_if(tags.begin(), tags.end(),
                              [&](std::uint32_t tag) {
                                  // Named properties (ids from 0x8000) mean nothing without
                                  // their names, which are not copied.
                                  return Excluded(excluded, tag) || PROP_ID(tag) >= 0x8000 ||
                                         PROP_TYPE(tag) == PT_OBJECT ||
                                         PROP_TYPE(tag) == PT_ERROR || tag == PR_ATTACH_NUM ||
                                         tag == PR_ROWID;
                              }),
               tags.end());
    if (tags.empty()) {
        return S_OK;
    }
    TMapiRow values;
    result = source.GetProps(tags, 0, values);
    if (result < 0) {
        return result;
    }
    for (std::size_t i = 0; i < tags.size() && i < values.size(); ++i) {
        TMapiPropValue value = values[i];
        if (PROP_TYPE(value.tag) == PT_ERROR && !ReadValueStream(source, tags[i], value)) {
            continue;
        }
        if (FitsType(value)) {
            SetValue(target, value);
        }
    }
    return S_OK;
}

// Every row of a table, the columns given (none: the table's own).
HRESULT AllRows(IMapiTable& table, const std::vector<std::uint32_t>& tags,
                std::vector<TMapiRow>& rows) {
    rows.clear();
    HRESULT result = tags.empty() ? S_OK : table.SetColumns(tags);
    std::uint32_t count = 0;
    if (result >= 0) {
        result = table.GetRowCount(count);
    }
    if (result >= 0 && count > 0) {
        result = table.QueryRows(static_cast<std::int32_t>(count), rows);
    }
    return result;
}

HRESULT CopyInto(IMapiMessage& source, const std::vector<std::uint32_t>& excluded,
                 TMsgStorageMessage& target, int depth) {
    if (depth > kMaxDepth) {
        return MAPI_E_CORRUPT_DATA;
    }
    HRESULT result = CopyProps(source, excluded, target.props);
    if (result < 0) {
        return result;
    }
    std::shared_ptr<IMapiTable> table;
    result = source.GetRecipientTable(0, table);
    std::vector<TMapiRow> rows;
    if (result >= 0 && table != nullptr) {
        result = AllRows(*table, {}, rows);
    }
    if (result < 0) {
        return result;
    }
    for (TMapiRow& row : rows) {
        row.erase(std::remove_if(row.begin(), row.end(),
                                 [](const TMapiPropValue& v) {
                                     return PROP_TYPE(v.tag) == PT_ERROR || v.tag == PR_ROWID ||
                                            !FitsType(v);
                                 }),
                  row.end());
    }
    target.ModifyRecipients(rows);

    table.reset();
    result = source.GetAttachmentTable(0, table);
    rows.clear();
    if (result >= 0 && table != nullptr) {
        result = AllRows(*table, {PR_ATTACH_NUM, PR_ATTACH_METHOD}, rows);
    }
    if (result < 0) {
        return result;
    }
    for (const TMapiRow& row : rows) {
        const TMapiPropValue* number = FindTag(row, PR_ATTACH_NUM);
        if (number == nullptr || !std::holds_alternative<std::int32_t>(number->value)) {
            continue;
        }
        std::shared_ptr<IMapiAttach> attach;
        result =
            source.OpenAttach(static_cast<std::uint32_t>(std::get<std::int32_t>(number->value)),
                              TMapiInterface::Attachment, 0, attach);
        if (result < 0 || attach == nullptr) {
            return result < 0 ? result : MAPI_E_NOT_FOUND;
        }
        std::shared_ptr<TMsgStorageAttach> copy;
        std::uint32_t created = 0;
        target.CreateAttach(copy, created);
        result = CopyProps(*attach, {}, copy->props);
        if (result < 0) {
            return result;
        }
        const TMapiPropValue* method = FindTag(copy->props, PR_ATTACH_METHOD);
        if (method != nullptr && std::holds_alternative<std::int32_t>(method->value) &&
            std::get<std::int32_t>(method->value) ==
                static_cast<std::int32_t>(ATTACH_EMBEDDED_MSG)) {
            std::shared_ptr<IMapiObject> object;
            result = attach->OpenProperty(PR_ATTACH_DATA_OBJ, TMapiInterface::Message, 0, object);
            auto* embedded = dynamic_cast<IMapiMessage*>(object.get());
            if (result < 0 || embedded == nullptr) {
                return result < 0 ? result : MAPI_E_NOT_FOUND;
            }
            result = CopyInto(*embedded, {}, *copy->EmbeddedMessage(), depth + 1);
            if (result < 0) {
                return result;
            }
        }
    }
    return S_OK;
}

}  // namespace

// ---- TMsgStorageProp ----

HRESULT TMsgStorageProp::GetProps(const std::vector<std::uint32_t>& tags, std::uint32_t,
                                  TMapiRow& values) {
    return GetValues(props, tags, values);
}

HRESULT TMsgStorageProp::OpenProperty(std::uint32_t tag, TMapiInterface iid, std::uint32_t flags,
                                      std::shared_ptr<IMapiObject>& object) {
    return OpenValueStream(props, tag, iid, flags, object);
}

HRESULT TMsgStorageProp::GetIDsFromNames(const std::vector<TMapiPropName>& names, std::uint32_t,
                                         std::vector<std::uint32_t>& tags) {
    tags.assign(names.size(), PROP_TAG(PT_ERROR, 0));
    return names.empty() ? S_OK : MAPI_W_ERRORS_RETURNED;
}

HRESULT TMsgStorageProp::GetPropList(std::vector<std::uint32_t>& tags) {
    tags.clear();
    for (const TMapiPropValue& value : props) {
        tags.push_back(value.tag);
    }
    return S_OK;
}

HRESULT TMsgStorageProp::SetProps(const TMapiRow& values) {
    return SetValues(props, values);
}

// ---- TMsgStorageAttach ----

HRESULT TMsgStorageAttach::OpenProperty(std::uint32_t tag, TMapiInterface iid, std::uint32_t flags,
                                        std::shared_ptr<IMapiObject>& object) {
    if (tag == PR_ATTACH_DATA_OBJ && embedded != nullptr &&
        (iid == TMapiInterface::Message || iid == TMapiInterface::Any)) {
        object = embedded;
        return S_OK;
    }
    return TMsgStorageProp::OpenProperty(tag, iid, flags, object);
}

HRESULT TMsgStorageAttach::GetPropList(std::vector<std::uint32_t>& tags) {
    TMsgStorageProp::GetPropList(tags);
    if (embedded != nullptr) {
        tags.push_back(PR_ATTACH_DATA_OBJ);
    }
    return S_OK;
}

std::shared_ptr<TMsgStorageMessage> TMsgStorageAttach::EmbeddedMessage() {
    if (embedded == nullptr) {
        embedded = std::make_shared<TMsgStorageMessage>();
    }
    return embedded;
}

// ---- TMsgStorageMessage ----

HRESULT TMsgStorageMessage::GetAttachmentTable(std::uint32_t, std::shared_ptr<IMapiTable>& table) {
    std::vector<TMapiRow> rows;
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        TMapiRow row = attachments[i]->props;
        SetValue(row, {PR_ATTACH_NUM, static_cast<std::int32_t>(i)});
        rows.push_back(std::move(row));
    }
    table = std::make_shared<TMsgTable>(std::move(rows));
    return S_OK;
}

HRESULT TMsgStorageMessage::OpenAttach(std::uint32_t number, TMapiInterface, std::uint32_t,
                                       std::shared_ptr<IMapiAttach>& attach) {
    attach.reset();
    if (number >= attachments.size()) {
        return MAPI_E_NOT_FOUND;
    }
    attach = attachments[number];
    return S_OK;
}

HRESULT TMsgStorageMessage::GetRecipientTable(std::uint32_t, std::shared_ptr<IMapiTable>& table) {
    std::vector<TMapiRow> rows = recipients;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SetValue(rows[i], {PR_ROWID, static_cast<std::int32_t>(i)});
    }
    table = std::make_shared<TMsgTable>(std::move(rows));
    return S_OK;
}

HRESULT TMsgStorageMessage::CreateAttach(std::shared_ptr<TMsgStorageAttach>& attach,
                                         std::uint32_t& number) {
    number = static_cast<std::uint32_t>(attachments.size());
    attach = std::make_shared<TMsgStorageAttach>();
    attachments.push_back(attach);
    return S_OK;
}

HRESULT TMsgStorageMessage::ModifyRecipients(const std::vector<TMapiRow>& rows) {
    for (const TMapiRow& row : rows) {
        TMapiRow kept;
        for (const TMapiPropValue& value : row) {
            if (value.tag != PR_ROWID && FitsType(value) && PROP_TYPE(value.tag) != PT_ERROR) {
                kept.push_back(value);
            }
        }
        recipients.push_back(std::move(kept));
    }
    return S_OK;
}

HRESULT TMsgStorageMessage::SaveChanges(std::uint32_t) {
    if (storage == nullptr) {
        return MAPI_E_NO_SUPPORT;
    }
    if (!storage->m_writable) {
        return MAPI_E_NO_ACCESS;
    }
    // What the message holds now (its attachments shared); it keeps no storage of its own.
    auto saved = std::make_shared<TMsgStorageMessage>(*this);
    saved->storage.reset();
    storage->m_saved = std::move(saved);
    return S_OK;
}

// ---- TMsgFileStorage ----

HRESULT TMsgFileStorage::Commit(std::uint32_t) {
    if (!m_writable) {
        return STG_E_ACCESSDENIED;
    }
    StorageWriter writer;
    unsigned char clsid[16];
    std::memcpy(clsid, &m_clsid.Data1, 4);  // little-endian on this platform
    std::memcpy(clsid + 4, &m_clsid.Data2, 2);
    std::memcpy(clsid + 6, &m_clsid.Data3, 2);
    std::memcpy(clsid + 8, m_clsid.Data4, 8);
    writer.SetClassId(StorageWriter::ROOT, clsid);
    if (m_saved != nullptr &&
        !WriteMessage(writer, StorageWriter::ROOT, *m_saved, TLevel::Top, 0)) {
        return STG_E_WRITEFAULT;
    }
    VrelFile::MemoryBuffer out(65536);
    if (!writer.Write(out)) {
        return STG_E_WRITEFAULT;
    }
    std::string bytes;
    out.SeekG(0, VrelFile::MemoryBuffer::Begin, VrelFile::MemoryBuffer::Forward);
    out.Copy(bytes, out.Size());
    return WriteFileBytes(m_path, bytes) ? S_OK : STG_E_WRITEFAULT;
}

HRESULT StgCreateDocfile(const std::string& path, std::uint32_t mode,
                         std::shared_ptr<IMapiStorage>& storage) {
    storage.reset();
    if ((mode & 0x3) != STGM_READWRITE) {
        return STG_E_INVALIDFLAG;
    }
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW |
                      ((mode & STGM_CREATE) != 0 ? O_TRUNC : O_EXCL);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        return errno == EEXIST                       ? STG_E_FILEALREADYEXISTS
               : errno == ENOENT || errno == ENOTDIR ? STG_E_PATHNOTFOUND
                                                     : STG_E_ACCESSDENIED;
    }
    ::close(fd);
    auto created = std::make_shared<TMsgFileStorage>();
    created->m_path = path;
    created->m_writable = true;
    storage = created;
    return S_OK;
}

HRESULT StgOpenStorage(const std::string& path, std::uint32_t mode,
                       std::shared_ptr<IMapiStorage>& storage) {
    storage.reset();
    if ((mode & 0x3) != STGM_READ) {
        return STG_E_INVALIDFLAG;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return STG_E_FILENOTFOUND;
    }
    auto opened = std::make_shared<TMsgFileStorage>();
    opened->m_path = path;
    storage = opened;
    return S_OK;
}

HRESULT WriteClassStg(IMapiStorage* storage, const platform::GUID& clsid) {
    auto* file = dynamic_cast<TMsgFileStorage*>(storage);
    if (file == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    if (!file->m_writable) {
        return STG_E_ACCESSDENIED;
    }
    file->m_clsid = clsid;
    return S_OK;
}

HRESULT OpenMessageOnStorage(IMapiStorage* storage, std::uint32_t,
                             std::shared_ptr<IMapiMessage>& message) {
    message.reset();
    auto* file = dynamic_cast<TMsgFileStorage*>(storage);
    if (file == nullptr) {
        return MAPI_E_INVALID_PARAMETER;
    }
    auto opened = std::make_shared<TMsgStorageMessage>();
    if (!file->m_writable) {
        std::string bytes;
        if (!ReadFileBytes(file->m_path, bytes)) {
            return STG_E_FILENOTFOUND;
        }
        try {
            VrelFile::StaticMemoryBuffer source(bytes.data(), static_cast<unsigned>(bytes.size()));
            const Storage root(std::string(), source);
            if (!ReadMessage(root, TLevel::Top, 0, *opened)) {
                return MAPI_E_CORRUPT_DATA;
            }
        } catch (const Vrel::BaseException&) {
            return MAPI_E_CORRUPT_DATA;  // the compound-document reader's errors
        } catch (const std::exception&) {
            return MAPI_E_CORRUPT_DATA;
        }
    }
    opened->storage = file->shared_from_this();
    message = opened;
    return S_OK;
}

HRESULT CopyMessageTo(IMapiMessage& source, const std::vector<std::uint32_t>& excluded,
                      IMapiMessage& destination) {
    auto* target = dynamic_cast<TMsgStorageMessage*>(&destination);
    if (target == nullptr) {
        return MAPI_E_NO_SUPPORT;
    }
    try {
        return CopyInto(source, excluded, *target, 0);
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

}  // namespace MailReaders
