#include "readers/extractors/SummaryProperties.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "VrelFile/MemoryBuffer.h"
#include "VrelFile/MemoryMapFile.h"
#include "VrelFile/Storage.h"
#include "platform/Locale.h"

namespace Readers {

namespace {

constexpr unsigned char kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0,
                                                 0xA1, 0xB1, 0x1A, 0xE1};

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

}  // namespace

bool IsCompoundDocument(const std::string& fileName) {
    const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    unsigned char head[8] = {};
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const bool match = regular && pread(fd, head, sizeof head, 0) == sizeof head &&
                       std::memcmp(head, kCompoundSignature, sizeof head) == 0;
    close(fd);
    return match;
}

void ReadNtfsSummaryProperties(const std::string& fileName, vcl::TStrings& lines) {
    if (!IsCompoundDocument(fileName)) {
        return;
    }
    try {
        VrelFile::MemoryMapFile file(fileName);
        file.Open(VrelFile::MemoryMapFile::READ);
        if (file.Size() == 0 || file.Size() > 0xFFFFFFFFull) {
            return;
        }
        const unsigned size = static_cast<unsigned>(file.Size());
        VrelFile::StaticMemoryBuffer source(static_cast<const void*>(file.GetView(0, size)), size);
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
