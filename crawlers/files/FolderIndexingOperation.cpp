#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "Zem/ClassRepository.h"
#include "Zem/DateTimeHelpers.h"
#include "Zem/ErrorLog.h"
#include "Zem/FileHelpers.h"
#include "crawlers/FileIndexingOperation.h"
#include "crawlers/FileIndexingQueries.h"
#include "platform/Utf16.h"
#include "queue/ExecutionQueue.h"
#include "vcl/Persistent.h"

namespace Crawlers {

using namespace IndexEngine;

double StatDateUTC(const struct stat& st) {
    return Zem::UnixToDateTime(static_cast<std::int64_t>(st.st_mtim.tv_sec)) +
           static_cast<double>(st.st_mtim.tv_nsec) / 86400e9;
}

namespace {

// Closes a directory stream on every path.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// The folder's path without its trailing "/": with the slash, the system would follow a
// symbolic link in the last place even when asked not to.
std::string WithoutTrailingSlash(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

bool IsSymbolicLink(const std::string& folder) {
    struct stat st {};
    return ::lstat(WithoutTrailingSlash(folder).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

bool GetFileDateUTC(const std::string& path, double& date, std::int64_t* size) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return false;
    }
    date = StatDateUTC(st);
    if (size != nullptr) {
        *size = static_cast<std::int64_t>(st.st_size);
    }
    return true;
}

TBaseFolderIndexingOperation::TBaseFolderIndexingOperation(const std::string& folder,
                                                           TOperationTopics topics,
                                                           TIndexingOperationPriority priority)
    : TIndexingOperation(topics, priority) {
    SetFolder(folder);
    m_folderDepth = Zem::GetPathDepth(m_folder);
}

void TBaseFolderIndexingOperation::SetFolder(const std::string& folder) {
    m_folder = Zem::IncludeTrailingPathDelimiter(Zem::GetLongFileName(folder));
}

vcl::TClass TBaseFolderIndexingOperation::StaticClass() {
    static const vcl::TPropertyTable props{{
        vcl::StringProperty<TBaseFolderIndexingOperation>("Folder",
                                                          &TBaseFolderIndexingOperation::GetFolder,
                                                          &TBaseFolderIndexingOperation::SetFolder),
        vcl::IntegerProperty<TBaseFolderIndexingOperation, std::int32_t>(
            "FolderDepth", &TBaseFolderIndexingOperation::GetFolderDepth,
            &TBaseFolderIndexingOperation::SetFolderDepth),
    }};
    static const vcl::TClassInfo info{"TBaseFolderIndexingOperation",
                                      TIndexingOperation::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

std::string TBaseFolderIndexingOperation::GetKey() {
    return ClassName() + m_folder;
}

std::int32_t TBaseFolderIndexingOperation::Compare(TIndexingOperation& other) {
    if (auto* folder = dynamic_cast<TBaseFolderIndexingOperation*>(&other)) {
        return folder->m_folderDepth - m_folderDepth;
    }
    return TIndexingOperation::Compare(other);
}

bool TBaseFolderIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    delayMs = 0;
    if (IsSymbolicLink(m_folder) && !FileIndexingFilter().IsChosenFolder(m_folder)) {
        // Links are never entered (but for a folder the user chose to index, which may be a
        // link to where the files really lie): what the index holds under this path is no
        // longer there.
        DeleteFolderDocuments(m_folder);
        return false;
    }
    switch (Zem::CheckFolderExists(m_folder)) {
        case Zem::kAvailable:
            return true;
        case Zem::kNotFound:
            DeleteFolderDocuments(m_folder);
            return false;
        default:
            return false;
    }
}

void TBaseFolderIndexingOperation::ListIndexedFiles(std::vector<std::string>& names) {
    ListFolderDocumentNames(m_folder, names);
}

void TBaseFolderIndexingOperation::ListIndexedSubfolders(std::vector<std::string>& names) {
    ListFolderSubfolderNames(m_folder, names);
}

void TBaseFolderIndexingOperation::DeleteDocument(const std::string& path) {
    DeleteFileDocument(path);
}

void TBaseFolderIndexingOperation::DeleteFolderDocuments(const std::string& path) {
    DeleteFolderDocumentsByLocation(path, true);
}

bool TBaseFolderIndexingOperation::Execute(std::uint32_t& delayMs) {
    delayMs = 0;
    std::vector<std::string> listed;
    ListIndexedFiles(listed);
    std::set<std::string> indexedFiles(listed.begin(), listed.end());
    listed.clear();
    ListIndexedSubfolders(listed);
    std::set<std::string> indexedFolders(listed.begin(), listed.end());
    std::vector<std::string> foundFolders;
    std::uint32_t mask = GetFileAttributeMask();
    if (IncludeSubfolders()) {
        mask |= kAttributeDirectory;
    }

    // Listed through a descriptor that refuses a symbolic link (a folder swapped for one since
    // it was queued), so that the walk never enters another tree under this path; a folder the
    // user chose is followed where it is a link.
    const int noFollow = FileIndexingFilter().IsChosenFolder(m_folder) ? 0 : O_NOFOLLOW;
    const int folderFd = ::open(WithoutTrailingSlash(m_folder).c_str(),
                                O_RDONLY | O_DIRECTORY | noFollow | O_CLOEXEC);
    std::unique_ptr<DIR, DirCloser> dir(folderFd < 0 ? nullptr : ::fdopendir(folderFd));
    if (!dir) {
        const int error = errno;
        if (folderFd >= 0) {
            ::close(folderFd);
        }
        Zem::LogError(ClassName(),
                      "Cannot list the folder " + m_folder + ": " + std::strerror(error));
        return true;
    }
    TDesktopIndex& index = CrawlerIndex();
    const int dirFd = ::dirfd(dir.get());
    bool complete = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) {
                Zem::LogError(ClassName(), "The folder " + m_folder +
                                               " could not be read whole: " + std::strerror(errno));
                complete = false;
            }
            break;
        }
        if (IsCancelled()) {
            return false;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (name[0] == '.' && (mask & kAttributeHidden) == 0) {
            continue;
        }
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;  // gone since it was listed
        }
        const std::string path = Zem::GetLongFileName(m_folder + name);
        if (S_ISDIR(st.st_mode)) {
            if ((mask & kAttributeDirectory) == 0) {
                continue;
            }
            indexedFolders.erase(name);
            if (IncludeSubfolders()) {
                foundFolders.push_back(path + "/");
            }
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            continue;  // links, devices, pipes and sockets are not read
        }
        indexedFiles.erase(name);
        if (!AcceptFile(path)) {
            continue;
        }
        const double date = StatDateUTC(st);
        const std::int32_t id = index.FindDocument(platform::PathToUtf16(path));
        double stored = 0;
        if (id != -1 && index.GetDocumentDate(id, stored) && date <= stored) {
            continue;
        }
        QueueFileOperation(path, date);
    }
    dir.reset();

    if (complete) {
        for (const std::string& name : indexedFiles) {
            if (IsCancelled()) {
                return false;
            }
            DeleteDocument(m_folder + name);
        }
        for (const std::string& name : indexedFolders) {
            if (IsCancelled()) {
                return false;
            }
            DeleteFolderDocuments(m_folder + name + "/");
        }
    }
    for (const std::string& folder : foundFolders) {
        if (IsCancelled()) {
            return false;
        }
        QueueFolderOperation(folder);
    }
    return true;
}

TFolderIndexingOperation::TFolderIndexingOperation(const std::string& folder)
    : TBaseFolderIndexingOperation(folder, 0, iopBelowNormal) {
    SetTopics(GetFolderTopics(GetFolder(), kFileTopics));
}

vcl::TClass TFolderIndexingOperation::StaticClass() {
    static const vcl::TClassInfo info{
        "TFolderIndexingOperation", TBaseFolderIndexingOperation::StaticClass(),
        vcl::TConstructorKind::kVirtual, &vcl::ConstructVirtual<TFolderIndexingOperation>, nullptr};
    return &info;
}

std::string TFolderIndexingOperation::GetStatusText() {
    return "Indexing folder " + GetFolder();
}

bool TFolderIndexingOperation::RefreshFolderTopics() {
    const TOperationTopics topics = FileIndexingFilter().GetFolderTopics(GetFolder());
    if (topics != 0) {
        SetTopics(topics);
    }
    return topics != 0;
}

void TFolderIndexingOperation::RefreshTopics() {
    RefreshFolderTopics();
}

bool TFolderIndexingOperation::CanExecute(std::uint32_t& delayMs) {
    if (!TBaseFolderIndexingOperation::CanExecute(delayMs)) {
        return false;
    }
    return RefreshFolderTopics();
}

bool TFolderIndexingOperation::AcceptFile(const std::string& path) {
    return FileIndexingFilter().GetExtensionIndexingModeForTopics(
               static_cast<TOperationTopics>(GetTopics()), FileExtensionOf(path)) != fimNotIndexed;
}

void TFolderIndexingOperation::QueueFileOperation(const std::string& path, double fileDate) {
    QueueOperation(new TFileIndexingOperation(path, fileDate), 0);
}

void TFolderIndexingOperation::QueueFolderOperation(const std::string& path) {
    QueueOperation(new TFolderIndexingOperation(path), 0);
}

}  // namespace Crawlers
