#include "search/categories/email/MboxMessageStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "Zem/DateTimeHelpers.h"
#include "Zem/EscapeString.h"
#include "crawlers/FileIndexingOperation.h"
#include "crawlers/mail/EudoraIndexing.h"
#include "platform/Locale.h"

namespace search::email {
namespace {

using Readers::TMBOXMessageBinaryBodyPart;
using Readers::TMBOXMessageBodyPart;
using Readers::TMBOXMessageMessageBodyPart;

constexpr std::int64_t kSeparatorSlack = 1024;
constexpr std::int64_t kMaxMessageRead = 256LL << 20;

// The field up to the next "|" from position, which moves past it; false without a "|".
bool NextField(const std::string& text, std::size_t& position, std::string& field) {
    const std::size_t bar = text.find('|', position);
    if (bar == std::string::npos) {
        return false;
    }
    field = text.substr(position, bar - position);
    position = bar + 1;
    return true;
}

template <typename T>
bool ReadNumber(const std::string& text, T& value, int base) {
    if (text.empty()) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

std::string FileNamePart(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool WriteWholeFile(const std::string& path, const char* data, std::size_t size) {
    // A name taken already (two parts of one name) is not overwritten.
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr) {
        return false;
    }
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool ParseStoreID(const std::string& text, TMboxStoreID& id) {
    id = TMboxStoreID();
    std::size_t position = 0;
    std::string time;
    std::string offset;
    if (!NextField(text, position, id.file) || !NextField(text, position, time) ||
        !NextField(text, position, offset)) {
        return false;
    }
    char* end = nullptr;
    id.fileTime = std::strtod(time.c_str(), &end);
    if (end == time.c_str() || *end != '\0') {
        id.fileTime = 0;
    }
    if (!ReadNumber(offset, id.offset, 16)) {
        return false;
    }
    std::string field;
    const bool more = NextField(text, position, field);
    if (!more) {
        field = text.substr(position);
    }
    if (!ReadNumber(field, id.length, 10)) {
        return false;
    }
    if (!more) {
        return true;
    }
    while (true) {
        const bool last = !NextField(text, position, field);
        if (last) {
            field = text.substr(position);
        }
        std::int32_t index = 0;
        if (!ReadNumber(field, index, 10)) {
            return false;
        }
        id.partPath.push_back(index);
        if (last) {
            return true;
        }
    }
}

namespace {

// Whether a message ends at the position: the file ends there, or the separator begins there,
// after at most two line-end bytes.
bool MessageEndsAt(std::FILE* f, std::int64_t position, const std::string& separator) {
    struct stat info {};
    if (::fstat(fileno(f), &info) != 0 || position > info.st_size ||
        fseeko(f, position, SEEK_SET) != 0 || ftello(f) != position) {
        return false;
    }
    std::string bytes(separator.size() + 2, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::size_t skip = 0;
    while (skip < 2 && skip < bytes.size() && (bytes[skip] == '\r' || bytes[skip] == '\n')) {
        ++skip;
    }
    return skip == bytes.size() || bytes.compare(skip, separator.size(), separator) == 0;
}

}  // namespace

bool IsMessageAtOffset(const std::string& file, std::int64_t offset, std::int64_t length,
                       const std::string& separator) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    // The message's own separator line.
    std::string line(kSeparatorSlack, '\0');
    bool at = fseeko(f, offset, SEEK_SET) == 0 && ftello(f) == offset;
    if (at) {
        line.resize(std::fread(line.data(), 1, line.size(), f));
        at = line.size() >= separator.size() && line.compare(0, separator.size(), separator) == 0;
    }
    const std::size_t lineEnd = line.find('\n');
    // The length counts the whole message, or (a summary's) only what follows its separator line.
    at = at &&
         (MessageEndsAt(f, offset + length, separator) ||
          (lineEnd != std::string::npos &&
           MessageEndsAt(f, offset + static_cast<std::int64_t>(lineEnd) + 1 + length, separator)));
    std::fclose(f);
    return at;
}

std::unique_ptr<Readers::TMBOXMessage> LoadStoredMessage(
    const TMboxStoreID& id, const std::string& separator,
    const std::string& eudoraAttachmentFolder) {
    struct stat info {};
    if (::stat(id.file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || id.length <= 0) {
        return nullptr;
    }
    // The crawlers store the time in UTC (Thunderbird) or local time (Eudora).
    double utc = 0;
    Crawlers::GetFileDateUTC(id.file, utc);
    const bool unchanged =
        id.fileTime != 0 &&
        (id.fileTime == utc || id.fileTime == Crawlers::EudoraFileTimeStamp(id.file));
    if (!unchanged && !IsMessageAtOffset(id.file, id.offset, id.length, separator)) {
        return nullptr;
    }
    // Thunderbird's summary gives a message's size without its separator line: reading goes a
    // little further and ends at the next separator, as the crawler's read does.
    const std::int64_t read = std::min(id.length + kSeparatorSlack, kMaxMessageRead);
    std::unique_ptr<Readers::TMBOXMessage> message =
        Readers::LoadMBOXMessage(id.file, id.offset, read, separator);
    if (message == nullptr) {
        return nullptr;
    }
    message->Parse();
    if (!eudoraAttachmentFolder.empty()) {
        message->ExtractConvertedAttachments(eudoraAttachmentFolder);
    }
    return message;
}

Readers::TMBOXMessageBodyPart* PartAtPath(Readers::TMBOXMessage& message,
                                          const std::vector<std::int32_t>& path) {
    std::vector<std::unique_ptr<TMBOXMessageBodyPart>>* parts = &message.GetParts();
    TMBOXMessageBodyPart* part = nullptr;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] < 0 || static_cast<std::size_t>(path[i]) >= parts->size()) {
            return nullptr;
        }
        part = (*parts)[static_cast<std::size_t>(path[i])].get();
        if (i + 1 < path.size()) {
            auto* embedded = dynamic_cast<TMBOXMessageMessageBodyPart*>(part);
            if (embedded == nullptr) {
                return nullptr;
            }
            parts = &embedded->Parts;
        }
    }
    return part;
}

std::string SafeAttachmentFileName(const std::string& name) {
    std::string safe = Zem::TEscapeString::Convert<Zem::TEscapeStringFolderAndFileName>(name);
    const std::size_t first = safe.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    safe = safe.substr(first, safe.find_last_not_of(' ') - first + 1);
    if (safe == "." || safe == "..") {
        return std::string();
    }
    return safe;
}

std::string PartName(const Readers::TMBOXMessageBodyPart& part) {
    if (const auto* embedded = dynamic_cast<const TMBOXMessageMessageBodyPart*>(&part)) {
        return embedded->GetSubject() + ".eml";
    }
    if (const auto* binary = dynamic_cast<const TMBOXMessageBinaryBodyPart*>(&part)) {
        return FileNamePart(binary->Name);
    }
    return std::string();
}

Readers::TMBOXMessageBodyPart* FindNamedPart(const std::string& name,
                                             Readers::TMBOXMessageMessageBodyPart& embedded) {
    for (const auto& part : embedded.Parts) {
        if (auto* binary = dynamic_cast<TMBOXMessageBinaryBodyPart*>(part.get())) {
            if (binary->Name == name) {
                return binary;
            }
        } else if (auto* inner = dynamic_cast<TMBOXMessageMessageBodyPart*>(part.get())) {
            if (inner->GetSubject() == name) {
                return inner;
            }
            if (TMBOXMessageBodyPart* found = FindNamedPart(name, *inner)) {
                return found;
            }
        }
    }
    return nullptr;
}

std::string WritePartFile(Readers::TMBOXMessageBodyPart& part, const std::string& folder) {
    if (auto* binary = dynamic_cast<TMBOXMessageBinaryBodyPart*>(&part)) {
        const std::string name = SafeAttachmentFileName(FileNamePart(binary->Name));
        if (name.empty()) {
            return std::string();
        }
        const std::string path = folder + "/" + name;
        vcl::TMemoryStream& content = binary->Content;
        if (!WriteWholeFile(path, static_cast<const char*>(content.Memory()),
                            static_cast<std::size_t>(content.GetSize()))) {
            return std::string();
        }
        return path;
    }
    if (auto* embedded = dynamic_cast<TMBOXMessageMessageBodyPart*>(&part)) {
        const std::string name = SafeAttachmentFileName(embedded->GetSubject() + ".eml");
        if (name.empty()) {
            return std::string();
        }
        const std::string path = folder + "/" + name;
        if (!WriteWholeFile(path, embedded->RawContent.data(), embedded->RawContent.size())) {
            return std::string();
        }
        return path;
    }
    return std::string();
}

}  // namespace search::email
