// What one file contributes to its document: its location fields, its name, extension, size
// and date, the summary properties of compound documents, the properties its extractor reads
// (by the field table of the extractor's kind) and, for documents, its text.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Zem/ErrorLog.h"
#include "crawlers/FileIndexingOperation.h"
#include "crawlers/FileInfoKeywordSource.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"
#include "readers/FileInfo.h"
#include "readers/extractors/DocumentFileInfo.h"
#include "readers/extractors/SummaryProperties.h"
#include "vcl/Strings.h"

namespace Crawlers {

using namespace IndexEngine;
using Readers::TZemFileInfoKind;

namespace {

enum class TSkipTest { kNone, kNumeric, kShortAudio, kSmallPicture };

struct TFieldRow {
    const char* property;
    std::int32_t fieldID;
    TSkipTest skip;
};

constexpr TFieldRow kAudioRows[] = {
    {"Album", Fields::kMusicAlbum, TSkipTest::kNone},
    {"Artist", Fields::kMusicArtist, TSkipTest::kNone},
    {"Duration", Fields::kMusicDuration, TSkipTest::kShortAudio},
    {"Genre", Fields::kMusicGenre, TSkipTest::kNone},
    {"Title", Fields::kMusicTitle, TSkipTest::kNone},
};
constexpr TFieldRow kImageRows[] = {
    {"Height", Fields::kPictureHeight, TSkipTest::kSmallPicture},
    {"Width", Fields::kPictureWidth, TSkipTest::kSmallPicture},
    {"Date", Fields::kPictureDate, TSkipTest::kNone},
    {"Description", Fields::kPictureDescription, TSkipTest::kNone},
    {"Comment", Fields::kPictureComment, TSkipTest::kNone},
    {"Artist", Fields::kPictureArtist, TSkipTest::kNone},
};
constexpr TFieldRow kVideoRows[] = {
    {"Duration", Fields::kVideoDuration, TSkipTest::kNumeric},
    {"Width", Fields::kVideoWidth, TSkipTest::kNumeric},
    {"Height", Fields::kVideoHeight, TSkipTest::kNumeric},
    {"Title", Fields::kVideoTitle, TSkipTest::kNone},
    {"Artist", Fields::kVideoArtist, TSkipTest::kNone},
    {"Description", Fields::kVideoDescription, TSkipTest::kNone},
};
constexpr TFieldRow kDocumentRows[] = {
    {"Title", -1, TSkipTest::kNone},
    {"Author", -1, TSkipTest::kNone},
    {"Subject", -1, TSkipTest::kNone},
    {"Keywords", -1, TSkipTest::kNone},
    {"Comments", -1, TSkipTest::kNone},
    {"Company", -1, TSkipTest::kNone},
    {"LastAuthor", -1, TSkipTest::kNone},
    {"Manager", -1, TSkipTest::kNone},
    {"PresentationTarget", -1, TSkipTest::kNone},
    {"TitleOfParts", -1, TSkipTest::kNone},
    {"Producer", -1, TSkipTest::kNone},
};

struct TSummaryRow {
    const char* name;
    std::int32_t fieldID;
};
constexpr TSummaryRow kSummaryRows[] = {
    {"NTFSTitle", Fields::kNTFSTitle},       {"NTFSSubject", Fields::kNTFSSubject},
    {"NTFSAuthor", Fields::kNTFSAuthor},     {"NTFSKeywords", Fields::kNTFSKeywords},
    {"NTFSComments", Fields::kNTFSComments},
};

// The text as an integer; 0 when it is not a number.
std::int64_t TextToNumber(const std::string& text) {
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    return end != nullptr && end != text.c_str() && *end == '\0' ? value : 0;
}

bool Skips(TSkipTest test, std::int64_t value) {
    switch (test) {
        case TSkipTest::kShortAudio:
            return SkipShortAudioSetting() && value < 10;
        case TSkipTest::kSmallPicture:
            return SkipSmallPictureSetting() && value < 16;
        default:
            return false;
    }
}

template <std::size_t N>
bool ApplyRows(const TFieldRow (&rows)[N], Zem::TZemStringValueMap& properties,
               TDesktopIndexStringsAdapterWrapper& keywords,
               TDesktopIndexCustomFieldsListWrapper& fields) {
    for (const TFieldRow& row : rows) {
        std::string value;
        if (!properties.TryGetValue(row.property, value) || value.empty()) {
            continue;
        }
        if (row.skip != TSkipTest::kNone) {
            const std::int64_t number = TextToNumber(value);
            if (Skips(row.skip, number)) {
                return false;
            }
            if (row.fieldID != -1) {
                fields.AddField(row.fieldID, number);
            }
            continue;
        }
        if (row.fieldID != -1) {
            fields.AddField(row.fieldID, platform::AnsiToWide(value));
        }
        keywords.AddText(value, nullptr, nullptr);
    }
    return true;
}

bool FileIsGone(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

}  // namespace

TFillDocumentResult TFileIndexingOperation::FillDocument(
    TDesktopIndexStringsAdapterWrapper& keywords, TDesktopIndexKeywordSources& sources,
    TDesktopIndexCustomFieldsListWrapper& fields) {
    m_contentFailure = Readers::TConversionFailure::kNone;
    // The check's descriptor serves this building only.
    struct TCloseAtEnd {
        TOpenFile& file;
        ~TCloseAtEnd() { file.Close(); }
    } closeAtEnd{m_file};
    if (IsCancelled()) {
        return fdrNotFinished;
    }
    const std::string path = GetFileName();
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    fields.AddField(Fields::kDisplayFolder, platform::Utf8ToUtf16(folder));
    fields.AddField(Fields::kFileName, platform::Utf8ToUtf16(name.substr(0, dot)));
    // The extension of the file name alone (never a dot of a folder's name), without its ".".
    if (dot != std::string::npos && dot + 1 < name.size()) {
        fields.AddField(Fields::kFileExtension, platform::Utf8ToUtf16(name.substr(dot + 1)));
    }
    fields.AddField(Fields::kFileSize, FileSize());
    fields.AddField(Fields::kFileDate, TDateValue{FileDate()});
    keywords.AddWideText(platform::Utf8ToUtf16(path), nullptr, nullptr);

    // The file is read only through the descriptor that the check opened (or, when this run
    // follows another without a check, one opened the same way): the path may have been
    // swapped for a symbolic link since, and a link is never read.
    if (m_file.Get() < 0 && !m_unreadable) {
        int error = 0;
        const int fd = OpenOrdinaryFile(path, error);
        if (fd < 0 && (error == ENOENT || error == ENOTDIR || error == ELOOP)) {
            return fdrDrop;
        }
        if (fd < 0 && error != EACCES && error != EPERM) {
            return fdrLocked;
        }
        m_unreadable = fd < 0;
        m_file.Reset(fd);
    }
    vcl::TStringList summary;
    if (m_file.Get() >= 0) {
        Readers::ReadNtfsSummaryProperties(m_file.Get(), summary);
    }
    for (std::int32_t i = 0; i < summary.GetCount(); ++i) {
        const std::string line = summary.Get(i);
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        for (const TSummaryRow& row : kSummaryRows) {
            if (key == row.name) {
                fields.AddField(row.fieldID, platform::AnsiToWide(value));
                keywords.AddText(value, nullptr, nullptr);
            }
        }
    }

    if (m_indexingMode == fimByReference || m_unreadable || m_file.Get() < 0) {
        fields.AddField(Fields::kFileIndexedContent, std::int64_t{1});
        return fdrAdd;
    }
    std::unique_ptr<Readers::TZemFileInfo> info;
    if (m_indexingMode == fimAsText) {
        info = std::make_unique<Readers::TZemFileInfoDocumentText>();
    } else {
        const std::string extension = FileExtensionOf(path);
        if (!extension.empty()) {
            info = Readers::CreateFileInfo(extension);
        }
    }
    if (info && info->GetKind() == TZemFileInfoKind::fikDocument) {
        // Compared on the 64-bit size: a file of 2 GiB or more is skipped like any large one.
        const std::int64_t limit = static_cast<std::int64_t>(SkipDocumentsLargerThanXMBSetting())
                                   << 20;
        if (limit > 0 && FileSize() > limit) {
            fields.AddField(Fields::kFileIndexedContent, std::int64_t{2});
            return fdrAdd;
        }
    }
    std::int32_t contentState = 1;
    bool loaded = false;
    if (info) {
        // Read through the check's descriptor, never by the name again: the name may have been
        // swapped for a symbolic link since, and a link is never read.
        info->SetOpenDescriptor(m_file.Get());
        try {
            info->LoadFromFile(path, CancelFlag());
            contentState = 3;
            loaded = true;
        } catch (const Readers::EZemFileInfoOpenFileError& e) {
            if (FileIsGone(path)) {
                Zem::LogError(ClassName(), "The file " + path + " vanished while it was read");
                return fdrDrop;
            }
            return fdrLocked;
        } catch (const Readers::EZemFileInfoCancelError&) {
            // not loaded; the cancel check below ends the run
        } catch (const Readers::EZemFileInfoError& e) {
            Zem::LogError(ClassName(),
                          "The content of " + path + " was not indexed: " + e.Message());
            // The status log says why the document is found by its name only.
            const auto* document = dynamic_cast<const Readers::TZemFileInfoDocument*>(info.get());
            if (document != nullptr) {
                m_contentFailure = document->LastFailure();
            }
        }
        info->SetOpenDescriptor(-1);
    }
    if (IsCancelled()) {
        return fdrNotFinished;
    }
    if (info) {
        Zem::TZemStringValueMap& properties = info->GetProperties();
        bool kept = true;
        switch (info->GetKind()) {
            case TZemFileInfoKind::fikAudio: {
                std::string duration;
                if (properties.TryGetValue("Duration", duration)) {
                    const std::size_t cut = duration.find_first_of(".,");
                    if (cut != std::string::npos) {
                        properties.SetValue("Duration", duration.substr(0, cut));
                    }
                }
                kept = ApplyRows(kAudioRows, properties, keywords, fields);
                std::string genre;
                if (kept && properties.TryGetValue("Genre", genre)) {
                    FileIndexingFilter().AddMusicGenre(genre);
                }
                break;
            }
            case TZemFileInfoKind::fikImage:
                kept = ApplyRows(kImageRows, properties, keywords, fields);
                break;
            case TZemFileInfoKind::fikVideo:
                kept = ApplyRows(kVideoRows, properties, keywords, fields);
                break;
            case TZemFileInfoKind::fikDocument:
                kept = ApplyRows(kDocumentRows, properties, keywords, fields);
                break;
            default:
                break;
        }
        if (!kept) {
            return fdrDrop;
        }
        if (loaded && info->GetKind() == TZemFileInfoKind::fikDocument) {
            try {
                vcl::TStream& content = info->GetContentStream();
                if (content.GetSize() > 0) {
                    const bool wide = info->ContentIsUnicode();
                    Readers::TZemFileInfo* owned = info.release();
                    if (wide) {
                        sources.Add(std::make_unique<TZemFileInfoKeywordSource>(owned, true));
                    } else {
                        sources.Add(std::make_unique<TZemFileInfoKeywordSourceAnsi>(owned, true));
                    }
                }
            } catch (const Readers::EZemFileInfoError&) {
                contentState = 1;
            }
        }
    }
    fields.AddField(Fields::kFileIndexedContent, std::int64_t{contentState});
    return fdrAdd;
}

}  // namespace Crawlers
