#include "Zem/FileHelpers.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

#include "Zem/DateTimeHelpers.h"
#include "Zem/StringHelpers.h"
#include "Zem/SystemHelpers.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolders.h"
#include "platform/SystemError.h"

namespace Zem {

namespace {

std::uint32_t LastErrno() {
    return platform::SetLastErrorFromErrno();
}

}  // namespace

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    return !path.empty() && path.back() == '/' ? path : path + "/";
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
    std::string result = path;
    while (result.size() > 1 && result.back() == '/') {
        result.pop_back();
    }
    return result;
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void ClearReadOnlyAttribute(const std::string& fileName) {
    struct stat st {};
    if (::lstat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
        ::chmod(fileName.c_str(), (st.st_mode & 07777) | S_IWUSR);
    }
}

std::int64_t GetFileSizeByName(const std::string& fileName) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return 0;
    }
    return static_cast<std::int64_t>(st.st_size);
}

namespace {

// value with decimals digits and "," between thousands.
std::string FormatNumber(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    const std::string s = text;
    const std::size_t dot = s.find('.');
    const std::size_t intEnd = dot == std::string::npos ? s.size() : dot;
    const std::size_t digitsStart = !s.empty() && s[0] == '-' ? 1 : 0;
    std::string result = s.substr(0, digitsStart);
    for (std::size_t i = digitsStart; i < intEnd; ++i) {
        if (i > digitsStart && (intEnd - i) % 3 == 0) {
            result += ',';
        }
        result += s[i];
    }
    result += s.substr(intEnd);
    return result;
}

}  // namespace

std::string FormatFileSize(std::int64_t size) {
    if (size < 1024) {
        return std::to_string(size) + " bytes";
    }
    if (size < 1048576) {
        return FormatNumber(static_cast<double>(size) / 1024, 1) + " KB";
    }
    if (size < 1073741824) {
        return FormatNumber(static_cast<double>(size) / 1048576, 1) + " MB";
    }
    return FormatNumber(static_cast<double>(size) / 1073741824, 2) + " GB";
}

std::uint32_t ForceDeleteFile(const std::string& fileName) {
    ClearReadOnlyAttribute(fileName);
    if (::unlink(fileName.c_str()) != 0) {
        return LastErrno();
    }
    return 0;
}

bool ForceCopyFile(const std::string& source, const std::string& target, bool failIfExists) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        LastErrno();
        return false;
    }
    if (!failIfExists) {
        ClearReadOnlyAttribute(target);
    }
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    const int out = ::open(target.c_str(), flags, 0644);
    if (out < 0) {
        LastErrno();
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
            ok = w > 0 || (w < 0 && errno == EINTR);
            done += w > 0 ? w : 0;
        }
    }
    if (!ok) {
        LastErrno();
    }
    ::close(in);
    ok = ::close(out) == 0 && ok;
    return ok;
}

namespace {

// Empties the folder open as dirFd (a descriptor this call owns) and everything below it.
void EmptyFolder(int dirFd, const std::string& path) {
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
        const std::uint32_t code = LastErrno();
        ::close(dirFd);
        throw EDelTreeError(code, path);
    }
    struct Closer {
        DIR* dir;
        ~Closer() { ::closedir(dir); }
    } closer{dir};
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) {
                throw EDelTreeError(LastErrno(), std::string());
            }
            return;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        const std::string child = path + "/" + name;
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            throw EDelTreeError(LastErrno(), child);
        }
        if (S_ISDIR(st.st_mode)) {
            const int childFd =
                ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0) {
                throw EDelTreeError(LastErrno(), child);
            }
            // A folder without write permission for its owner cannot be emptied.
            ::fchmod(childFd, (st.st_mode & 07777) | S_IRWXU);
            EmptyFolder(childFd, child);
            if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) {
                throw EDelTreeError(LastErrno(), child);
            }
        } else if (::unlinkat(dirFd, name.c_str(), 0) != 0) {
            throw EDelTreeError(LastErrno(), child);
        }
    }
}

}  // namespace

void DelTree(const std::string& folder) {
    const std::string path = ExcludeTrailingPathDelimiter(folder);
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        throw EDelTreeError(LastErrno(), std::string());
    }
    EmptyFolder(fd, path);
    if (::rmdir(path.c_str()) != 0) {
        throw EDelTreeError(LastErrno(), path);
    }
}

void FindFiles(const std::string& folder, vcl::TStrings& list, bool recursive,
               const std::string& mask) {
    const std::string base = IncludeTrailingPathDelimiter(folder);
    DIR* dir = ::opendir(base.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat st {};
        if (::lstat((base + name).c_str(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            folders.push_back(base + name);
        } else if (mask == "*.*" || mask == "*" || ::fnmatch(mask.c_str(), name.c_str(), 0) == 0) {
            list.Add(base + name);
        }
    }
    ::closedir(dir);
    if (recursive) {
        for (const std::string& sub : folders) {
            FindFiles(sub, list, true, mask);
        }
    }
}

std::int32_t GetPathDepth(const std::string& path) {
    std::int32_t depth = 0;
    for (char c : path) {
        depth += c == '/' ? 1 : 0;
    }
    return depth;
}

namespace {

// Creates the file exclusively (owner read and write): 0, or the error code.
std::uint32_t CreateExclusive(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return LastErrno();
    }
    ::close(fd);
    return 0;
}

}  // namespace

std::string MakeTempFileName(const std::string& prefix) {
    const std::string folder = GetTempFolder();
    if (folder.empty()) {
        return {};
    }
    std::random_device random;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(random() & 0xFFFF));
        const std::string path = folder + prefix.substr(0, 3) + digits + ".tmp";
        const std::uint32_t code = CreateExclusive(path);
        if (code == 0) {
            return path;
        }
        if (code != platform::kErrorFileExists && code != platform::kErrorAlreadyExists) {
            return {};
        }
    }
    return {};
}

std::string CreateUniqueTempFile(const std::string& prefix, const std::string& extension) {
    const std::string folder = GetTempFolder();
    if (folder.empty()) {
        throw EGetTempFileError(platform::GetLastError());
    }
    for (std::uint32_t counter = 0; counter <= 0xFFFF; ++counter) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04X", counter);
        const std::string path = folder + prefix + digits + extension;
        const std::uint32_t code = CreateExclusive(path);
        if (code == 0) {
            return path;
        }
        if (code != platform::kErrorFileExists && code != platform::kErrorAlreadyExists) {
            throw EGetTempFileError(code);
        }
    }
    throw EGetTempFileError(platform::kErrorFileExists);
}

namespace {

bool PathInUse(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string GetUniqueFileName(const std::string& path) {
    if (!PathInUse(path)) {
        return path;
    }
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    const std::string stem = hasExtension ? path.substr(0, dot) : path;
    const std::string extension = hasExtension ? path.substr(dot) : std::string();
    for (std::int32_t counter = 1;; ++counter) {
        const std::string candidate = stem + "(" + std::to_string(counter) + ")" + extension;
        if (!PathInUse(candidate)) {
            return candidate;
        }
    }
}

std::string GetUniqueFolderName(const std::string& path) {
    return IncludeTrailingPathDelimiter(GetUniqueFileName(ExcludeTrailingPathDelimiter(path)));
}

bool EnsureFolder(const std::string& path) {
    return FolderExists(path) || platform::CreateFolders(path);
}

std::string GetShortPathNameNoCheck(const std::string& path) {
    return path;
}

std::string GetShortFileName(const std::string& path) {
    return path;
}

std::string GetLongFileName(const std::string& path) {
    return path;
}

bool IsValidFileName(const std::string& name) {
    const std::string trimmed = Trim(name);
    if (trimmed.empty() || trimmed.front() == '.' || trimmed.back() == '.') {
        return false;
    }
    return trimmed.find_first_of("\"*/:<>?\\|") == std::string::npos;
}

bool IsPlainComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string GetExeFileName() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::string GetCurrentModuleFileName() {
    const std::string name =
        ModuleFileName(reinterpret_cast<const void*>(&GetCurrentModuleFileName));
    return name.empty() ? GetExeFileName() : name;
}

std::string ModuleFileName(const void* address) {
    Dl_info info{};
    if (address == nullptr || ::dladdr(address, &info) == 0 || info.dli_fname == nullptr ||
        info.dli_fname[0] == '\0') {
        return std::string();
    }
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved) == nullptr) {
        return info.dli_fname;
    }
    return resolved;
}

std::int32_t LastErrorToAvailability() {
    const std::uint32_t code = platform::GetLastError();
    if (code == 0) {
        return kAvailable;
    }
    if (code == platform::kErrorFileNotFound || code == platform::kErrorPathNotFound) {
        return kNotFound;
    }
    return kNotReachable;
}

namespace {

std::int32_t CheckPath(const std::string& path, bool wantFolder) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        LastErrno();
        return LastErrorToAvailability();
    }
    if (S_ISDIR(st.st_mode) != wantFolder) {
        platform::SetLastError(wantFolder ? platform::kErrorPathNotFound
                                          : platform::kErrorFileNotFound);
        return kNotFound;
    }
    return kAvailable;
}

}  // namespace

std::int32_t CheckFileExists(const std::string& fileName) {
    return CheckPath(fileName, false);
}

std::int32_t CheckFolderExists(const std::string& path) {
    return CheckPath(path, true);
}

namespace {

constexpr std::int32_t kExcludingAttributes = faHidden | faSysFile | faVolumeID | faDirectory;

// Moves to the next entry that the mask admits ("." and ".." never); false at the end, with
// excludedSeen set when the mask left an entry out on the way.
bool NextAdmitted(platform::HANDLE search, std::int32_t excluded, platform::FindData& data,
                  bool first, bool& excludedSeen) {
    for (bool have = first;; have = false) {
        if (!have && !platform::FindNextFile(search, &data)) {
            return false;
        }
        if (data.name == "." || data.name == "..") {
            continue;
        }
        if ((static_cast<std::int32_t>(data.attributes) & excluded) == 0) {
            return true;
        }
        excludedSeen = true;
    }
}

void Fill(TZemSearchRec& record, const platform::FindData& data) {
    record.Name = data.name;
    record.Attr = static_cast<std::int32_t>(data.attributes);
    record.LastWriteTime = data.lastWriteTime;
    record.Time = UTCToLocalDateTimeDef(FileTimeToDateTimeDef(data.lastWriteTime, 0), 0);
    record.Size = static_cast<std::int64_t>(data.size);
}

}  // namespace

bool TZemSearchRec::FindNext() {
    if (m_search == nullptr) {
        return false;
    }
    platform::FindData data;
    bool excludedSeen = false;
    if (!NextAdmitted(m_search, m_excluded, data, false, excludedSeen)) {
        return false;
    }
    Fill(*this, data);
    return true;
}

void TZemSearchRec::Close() {
    if (m_search != nullptr) {
        platform::FindClose(m_search);
        m_search = nullptr;
    }
}

std::int32_t CheckFindFirst(const std::string& pattern, std::int32_t attributes,
                            TZemSearchRec& record) {
    record.Close();
    platform::FindData data;
    const platform::HANDLE search = platform::FindFirstFile(pattern.c_str(), &data);
    if (search == platform::INVALID_HANDLE_VALUE) {
        return LastErrorToAvailability();
    }
    const std::int32_t excluded = kExcludingAttributes & ~attributes;
    bool excludedSeen = false;
    if (!NextAdmitted(search, excluded, data, true, excludedSeen)) {
        platform::FindClose(search);
        // Entries that the mask left out answer as the system's find does: no more files, which
        // is no "not found" (a file that became hidden is not a deleted one).
        platform::SetLastError(excludedSeen ? platform::kErrorNoMoreFiles
                                            : platform::kErrorFileNotFound);
        return LastErrorToAvailability();
    }
    record.m_search = search;
    record.m_excluded = excluded;
    Fill(record, data);
    platform::SetLastError(0);
    return kAvailable;
}

}  // namespace Zem
