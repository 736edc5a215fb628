#include "crawlers/FileIndexingOperation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "Zem/ClassRepository.h"
#include "Zem/ErrorLog.h"
#include "Zem/FileHelpers.h"
#include "crawlers/FavoritesIndexing.h"
#include "crawlers/FileIndexingQueries.h"
#include "platform/Utf16.h"
#include "queue/ExecutionQueue.h"
#include "readers/FileInfo.h"
#include "vcl/Persistent.h"

namespace Crawlers {

using namespace IndexEngine;

namespace {

// What the file check found.
enum class TFileCheck { kFound, kNotFound, kOther };

TFileCheck CheckFile(const std::string& path, std::uint32_t mask, double& date,
                     std::int64_t& size) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? TFileCheck::kNotFound : TFileCheck::kOther;
    }
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!S_ISREG(st.st_mode) || (name.starts_with(".") && (mask & kAttributeHidden) == 0)) {
        return TFileCheck::kOther;
    }
    date = StatDateUTC(st);
    size = static_cast<std::int64_t>(st.st_size);
    return TFileCheck::kFound;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Polls an operation's cancel state for the text splitters.
class TOperationStopCheck : public IStopCheck {
public:
    explicit TOperationStopCheck(const TIndexingOperation& operation) : m_operation(operation) {}
    bool StopRequested() override { return m_operation.IsCancelled(); }

private:
    const TIndexingOperation& m_operation;
};

}  // namespace

int OpenOrdinaryFile(const std::string& path, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);  // no longer an ordinary file (swapped since it was checked)
        error = ELOOP;
        return -1;
    }
    error = 0;
    return fd;
}

std::string FileExtensionOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : LowerAscii(name.substr(dot));
}

bool ExtensionListHas(const std::string& list, const std::string& extension) {
    auto bare = [](std::string text) {
        text = LowerAscii(std::move(text));
        return !text.empty() && text[0] == '.' ? text.substr(1) : text;
    };
    const std::string wanted = bare(extension);
    if (wanted.empty()) {
        return false;
    }
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = list.find_first_of(",; \t\r\n", start);
        const std::string entry =
            list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!entry.empty() && bare(entry) == wanted) {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return false;
}

TBaseFileIndexingOperation::TBaseFileIndexingOperation(const std::string& fileName,
                                                       TOperationTopic topic, double fileAge,
                                                       TIndexingOperationPriority priority)
    : TIndexingOperation(TopicBit(topic), priority),
      m_fileName(Zem::GetLongFileName(fileName)),
      m_fileAge(fileAge),
      m_internalTopic(topic) {}

vcl::TClass TBaseFileIndexingOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TBaseFileIndexingOperation>("FileName",
                                                        &TBaseFileIndexingOperation::GetFileName,
                                                        &TBaseFileIndexingOperation::SetFileName),
        vcl::FloatProperty<TBaseFileIndexingOperation>("FileAge",
                                                       &TBaseFileIndexingOperation::GetFileAge,
                                                       &TBaseFileIndexingOperation::SetFileAge),
        vcl::EnumProperty<TBaseFileIndexingOperation, TOperationTopic>(
            "InternalTopic", OperationTopicInfo(), &TBaseFileIndexingOperation::GetInternalTopic,
            &TBaseFileIndexingOperation::SetInternalTopic),
    }};
    static const vcl::TClassInfo info{"TBaseFileIndexingOperation",
                                      TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

void TBaseFileIndexingOperation::SetInternalTopic(TOperationTopic topic) {
    m_internalTopic = topic;
    SetTopics(TopicBit(topic));
}

std::string TBaseFileIndexingOperation::GetKey() {
    return ClassName() + m_fileName;
}

std::int32_t TBaseFileIndexingOperation::Compare(TIndexingOperation& other) {
    if (auto* file = dynamic_cast<TBaseFileIndexingOperation*>(&other)) {
        if (m_fileAge < file->m_fileAge) {
            return -1;
        }
        return m_fileAge > file->m_fileAge ? 1 : 0;
    }
    return TIndexingOperation::Compare(other);
}

void TBaseFileIndexingOperation::Cancel() {
    TIndexingOperation::Cancel();
    __atomic_store_n(&m_cancelFlag, -1, __ATOMIC_RELAXED);
}

void TBaseFileIndexingOperation::DeleteDocument(const std::string& path) {
    DeleteFileDocument(path);
}

std::int32_t TBaseFileIndexingOperation::LockedFileRetryDelay() const {
    return LockedFileRetryDelaySetting();
}

bool TBaseFileIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    double date = 0;
    std::int64_t size = 0;
    switch (CheckFile(m_fileName, GetFileAttributeMask(), date, size)) {
        case TFileCheck::kNotFound:
            DeleteDocument(m_fileName);
            return false;
        case TFileCheck::kOther:
            return false;
        case TFileCheck::kFound:
            break;
    }
    if (!CanIndexContent()) {
        return false;
    }
    m_fileDate = date;
    m_fileSize = size;
    TDesktopIndex& index = CrawlerIndex();
    m_existingDocumentID = index.FindDocument(platform::PathToUtf16(m_fileName));
    if (m_existingDocumentID == -1) {
        return true;
    }
    double stored = 0;
    return !index.GetDocumentDate(m_existingDocumentID, stored) || m_fileDate > stored;
}

namespace {
std::atomic<std::int32_t> g_filesToRead{0};
}  // namespace

std::int32_t FilesToRead() {
    return g_filesToRead.load();
}

TBaseFileIndexingOperation::TFileToRead::TFileToRead() {
    g_filesToRead.fetch_add(1);
}

void TBaseFileIndexingOperation::TFileToRead::Done() {
    if (m_counted) {
        m_counted = false;
        g_filesToRead.fetch_sub(1);
    }
}

bool TBaseFileIndexingOperation::Execute(std::uint32_t& delayMs) {
    const bool finished = ReadAndIndex(delayMs);
    if (finished) {
        m_toRead.Done();
    }
    return finished;
}

bool TBaseFileIndexingOperation::ReadAndIndex(std::uint32_t& delayMs) {
    delayMs = 0;
    __atomic_store_n(&m_cancelFlag, IsCancelled() ? -1 : 0, __ATOMIC_RELAXED);
    TDesktopIndex& index = CrawlerIndex();
    vcl::IPtr<TDesktopIndexStringsAdapterWrapper> keywords(
        new TDesktopIndexStringsAdapterWrapper(index.Definitions(), false));
    TDesktopIndexKeywordSources sources;
    sources.Add(std::make_unique<TDesktopIndexStringsAdapterKeywordSource>(
        vcl::IPtr<IDesktopIndexStringsAdapter>(keywords.Get())));
    TDesktopIndexCustomFieldsListWrapper fields(index.Definitions(), {Fields::kDisplayFolder});
    fields.AddField(Fields::kTopic, static_cast<std::int64_t>(m_internalTopic));
    TOperationStopCheck stop(*this);
    fields.AddField(Fields::kDocLocation, platform::Utf8ToUtf16(FolderOf(m_fileName)),
                    kDocLocationKeywordExtractor, false, &stop);

    switch (FillDocument(*keywords, sources, fields)) {
        case fdrAdd: {
            if (m_existingDocumentID != -1) {
                index.DeleteDocument(m_existingDocumentID);
                m_existingDocumentID = -1;
            }
            const std::int32_t id = index.AddDocument(platform::PathToUtf16(m_fileName), nullptr,
                                                      m_fileDate, 0, &fields, &sources, this);
            return id != -1;
        }
        case fdrNotFinished:
            return false;
        case fdrLocked:
            delayMs = static_cast<std::uint32_t>(LockedFileRetryDelay());
            return false;
        case fdrDrop:
            if (m_existingDocumentID != -1) {
                index.DeleteDocument(m_existingDocumentID);
                m_existingDocumentID = -1;
            }
            return true;
    }
    return true;
}

TFileIndexingOperation::TFileIndexingOperation(const std::string& fileName, double fileDate)
    : TBaseFileIndexingOperation(fileName, GetExtensionTopic(FileExtensionOf(fileName), otFiles),
                                 fileDate, iopNormal) {}

vcl::TClass TFileIndexingOperation::StaticClass() {
    static const vcl::TClassInfo info{
        "TFileIndexingOperation", TBaseFileIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TFileIndexingOperation>, nullptr};
    return &info;
}

std::string TFileIndexingOperation::GetStatusText() {
    // The file and the folder it is read in.
    const std::string name = GetFileName();
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        return "Indexing " + name;
    }
    return "Indexing " + name.substr(slash + 1) + " in " + name.substr(0, slash);
}

std::string TFileIndexingOperation::GetDoneText() {
    if (m_contentFailure == Readers::TConversionFailure::kNone) {
        return "File indexed";
    }
    const std::string name = GetFileName();
    return name.substr(name.rfind('/') + 1) + " was indexed by its name only: the document " +
           Readers::ConversionFailureText(m_contentFailure);
}

bool TFileIndexingOperation::CanIndexContent() {
    IFileIndexingFilter& filter = FileIndexingFilter();
    if (!filter.ShouldIndexFile(GetInternalTopic(), GetFileName())) {
        return false;
    }
    m_indexingMode = filter.GetExtensionIndexingModeForTopics(TopicBit(GetInternalTopic()),
                                                              FileExtensionOf(GetFileName()));
    return m_indexingMode != fimNotIndexed;
}

bool TFileIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    if (!TBaseFileIndexingOperation::CanExecute(delayMs)) {
        return false;
    }
    const std::string extension = FileExtensionOf(GetFileName());
    if (m_indexingMode != fimByReference) {
        if (std::unique_ptr<Readers::TZemFileInfo> info = Readers::CreateFileInfo(extension)) {
            std::string list;
            bool media = true;
            switch (info->GetKind()) {
                case Readers::TZemFileInfoKind::fikImage:
                    list = ImageFileExtensionListSetting();
                    break;
                case Readers::TZemFileInfoKind::fikVideo:
                    list = VideoFileExtensionListSetting();
                    break;
                case Readers::TZemFileInfoKind::fikAudio:
                    list = AudioFileExtensionListSetting();
                    break;
                default:
                    media = false;
                    break;
            }
            if (media && !ExtensionListHas(list, extension)) {
                return false;
            }
        }
    }
    m_unreadable = false;
    m_file.Close();
    int error = 0;
    const int fd = OpenOrdinaryFile(GetFileName(), error);
    if (fd < 0) {
        if (error == ENOENT || error == ENOTDIR) {
            DeleteDocument(GetFileName());
            return false;
        }
        if (error == ELOOP) {
            // Swapped for a symbolic link (or something else) since it was checked: a link is
            // never read.
            return false;
        }
        if (error == EACCES || error == EPERM) {
            // Reading will not be allowed later either: the file is indexed without content.
            Zem::LogError(ClassName(),
                          "The file " + GetFileName() +
                              " may not be read; indexed without content: " + std::strerror(error));
            m_unreadable = true;
            return true;
        }
        delayMs = static_cast<std::uint32_t>(LockedFileRetryDelay());
        return false;
    }
    m_file.Reset(fd);
    return true;
}

void TFileIndexingOperation::TOpenFile::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void RegisterFileIndexingOperations() {
    Zem::RegisterRepositoryClasses({TFolderIndexingOperation::StaticClass(),
                                    TFileIndexingOperation::StaticClass(),
                                    TIEFavoritesIndexingOperation::StaticClass(),
                                    TIEFavoritesFolderIndexingOperation::StaticClass(),
                                    TIEFavoritesFileIndexingOperation::StaticClass()});
}

TIndexingOperation* TFileOperationFactory::MakeFileOperation(const std::string& path,
                                                             double fileAge) {
    return new TFileIndexingOperation(path, fileAge);
}

TIndexingOperation* TFileOperationFactory::MakeFolderOperation(const std::string& path) {
    return new TFolderIndexingOperation(path);
}

TIndexingOperation* TFileOperationFactory::MakeFavoriteFileOperation(const std::string& path,
                                                                     double fileAge) {
    return new TIEFavoritesFileIndexingOperation(path, fileAge);
}

TIndexingOperation* TFileOperationFactory::MakeFavoritesFolderOperation(const std::string& path) {
    return new TIEFavoritesFolderIndexingOperation(path);
}

}  // namespace Crawlers
