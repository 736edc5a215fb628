#include "readers/extractors/SummaryProperties.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/Storage.h"
#include "platform/Locale.h"

namespace Readers {

namespace {

// Larger documents contribute no summary lines (their text still goes through the converters).
constexpr std::uint64_t kMaxSummaryFileBytes = 64u << 20;

constexpr unsigned char kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

using VrelFile::OLE::PropertyStorage;

struct SummaryLine {
    PropertyStorage::PROPERTY_ENUM property;
    const char* prefix;
};
// In property-identifier order: 2 title, 3 subject, 4 author, 5 keywords, 6 comments.
constexpr SummaryLine kSummaryLines[] = {
    {PropertyStorage::Title, "NTFSTitle="},       {PropertyStorage::Subject, "NTFSSubject="},
    {PropertyStorage::Author, "NTFSAuthor="},     {PropertyStorage::Keywords, "NTFSKeywords="},
    {PropertyStorage::Comments, "NTFSComments="},
};

bool IsText(const Vrel::Variant& value) {
    switch (value.GetType()) {
        case Vrel::DataType::STRING:
        case Vrel::DataType::WSTRING:
        case Vrel::DataType::CHARP:
        case Vrel::DataType::WCHARP:
            return true;
        default:
            return false;
    }
}

// The whole file when it is a regular file no larger than kMaxSummaryFileBytes.
bool ReadWholeFile(int fd, std::string& bytes) {
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
              static_cast<std::uint64_t>(info.st_size) <= kMaxSummaryFileBytes;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got =
                pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        bytes.resize(done);
        ok = done > 0;
    }
    return ok;
}

// The signature at the start of an open file.
bool HasCompoundSignature(int fd) {
    unsigned char head[8] = {};
    ssize_t got;
    do {
        got = pread(fd, head, sizeof head, 0);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof head) &&
           std::memcmp(head, kCompoundSignature, sizeof head) == 0;
}

// Opens a file for these reads, never waiting on a pipe.
int OpenForReading(const std::string& fileName) {
    return open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
}

}  // namespace

bool IsCompoundDocument(const std::string& fileName) {
    const int fd = OpenForReading(fileName);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool match = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && HasCompoundSignature(fd);
    close(fd);
    return match;
}

void ReadNtfsSummaryProperties(const std::string& fileName, vcl::TStrings& lines) {
    const int fd = OpenForReading(fileName);
    if (fd < 0) {
        return;
    }
    ReadNtfsSummaryProperties(fd, lines);
    close(fd);
}

void ReadNtfsSummaryProperties(int fd, vcl::TStrings& lines) {
    // The signature first: most files are no compound documents and cost one read.
    if (!HasCompoundSignature(fd)) {
        return;
    }
    try {
        // Read, not mapped: a file that another program truncates meanwhile must not fault.
        std::string bytes;
        if (!ReadWholeFile(fd, bytes)) {
            return;
        }
        VrelFile::StaticMemoryBuffer source(static_cast<const void*>(bytes.data()),
                                            static_cast<unsigned>(bytes.size()));
        const VrelFile::OLE::Storage root("", source);
        VrelFile::MemoryBuffer stream(4096);
        root.ReadStream(Vrel::WString(u"\x0005SummaryInformation"), stream);
        if (stream.Size() == 0) {
            return;
        }
        stream.SeekG(0, Vrel::BinaryStreamBuf::Begin, Vrel::BinaryStreamBuf::Forward);
        const PropertyStorage summary(stream);
        if (!(summary.GetID() == PropertyStorage::SUMMARY_INFORMATION_ID)) {
            return;
        }
        PropertyStorage::NumberedMap numbered;
        PropertyStorage::NamedMap named;
        summary.Properties(numbered, named);
        for (const SummaryLine& line : kSummaryLines) {
            const auto it = numbered.find(line.property);
            if (it == numbered.end() || it->second.IsNull() || !IsText(it->second)) {
                continue;
            }
            const std::string text = platform::WideToAnsi(it->second.AsWString());
            if (!text.empty()) {
                lines.Add(line.prefix + text);
            }
        }
    } catch (...) {
        // A damaged or vanished file gives what was collected.
    }
}

}  // namespace Readers
