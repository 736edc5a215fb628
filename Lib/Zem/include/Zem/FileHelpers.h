// Files, folders and paths: deleting read-only files and whole trees without following
// symbolic links, finding files, unique temporary files and names, availability checks and
// file sizes for display. Paths are UTF-8 with "/" as the separator.
// Thread-safe: no state; the last error is per thread.
#pragma once

#include <cstdint>
#include <string>

#include "Zem/ZemException.h"
#include "vcl/Strings.h"

namespace Zem {

class EDelTreeError : public ZemExceptionT<EDelTreeError, EZemWindowsError> {
public:
    static constexpr char kClassName[] = "EDelTreeError";
    EDelTreeError(std::uint32_t errorCode, std::string path)
        : ExceptionT(errorCode), m_path(std::move(path)) {}
    // The path concerned; empty when none.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

class EGetTempFileError : public ZemExceptionT<EGetTempFileError, EZemWindowsError> {
public:
    static constexpr char kClassName[] = "EGetTempFileError";
    using ExceptionT::ExceptionT;
};

// Availability codes of the check functions.
constexpr std::int32_t kAvailable = 0;
constexpr std::int32_t kNotFound = 1;
constexpr std::int32_t kNotReachable = 2;

// Attribute bits of a find record and of the mask of a find.
constexpr std::int32_t faReadOnly = 0x01;
constexpr std::int32_t faHidden = 0x02;
constexpr std::int32_t faSysFile = 0x04;
constexpr std::int32_t faVolumeID = 0x08;
constexpr std::int32_t faDirectory = 0x10;
constexpr std::int32_t faArchive = 0x20;
constexpr std::int32_t faAnyFile = 0x3F;

// The entry a find gave, with the search it belongs to: the search stays open (FindNext goes
// on with it) until Close or the record's end.
class TZemSearchRec {
public:
    TZemSearchRec() = default;
    TZemSearchRec(const TZemSearchRec&) = delete;
    TZemSearchRec& operator=(const TZemSearchRec&) = delete;
    ~TZemSearchRec() { Close(); }

    std::string Name;
    // The entry's attributes: read-only, hidden, directory (a symbolic link adds 0x400; a
    // plain file without any of them is 0x80).
    std::int32_t Attr = 0;
    // The last write, as the file system keeps it (UTC file time) and in local time.
    std::uint64_t LastWriteTime = 0;
    double Time = 0;
    std::int64_t Size = 0;

    // The next entry that the mask of the find admits: true with the record filled, false (the
    // record unchanged) at the end.
    bool FindNext();
    void Close();

private:
    friend std::int32_t CheckFindFirst(const std::string&, std::int32_t, TZemSearchRec&);
    void* m_search = nullptr;
    std::int32_t m_excluded = 0;
};

bool FolderExists(const std::string& path);
// A read-only file is one that its owner may not write: the owner's write permission is added.
void ClearReadOnlyAttribute(const std::string& fileName);
std::int64_t GetFileSizeByName(const std::string& fileName);
// "%d bytes", "%.1n KB", "%.1n MB" or "%.2n GB", with "," between thousands.
std::string FormatFileSize(std::int64_t size);
// Clears the read-only state and deletes the file (a symbolic link itself, never its
// target): 0 or the error code.
std::uint32_t ForceDeleteFile(const std::string& fileName);
bool ForceCopyFile(const std::string& source, const std::string& target, bool failIfExists);
// Deletes the folder and everything below it. Symbolic links are removed as links, never
// followed; a folder that is itself a symbolic link is refused.
void DelTree(const std::string& folder);
// Appends the full paths of the files matching mask (wildcards * and ?); sub-folders are
// searched when recursive, symbolic links to folders are not entered.
void FindFiles(const std::string& folder, vcl::TStrings& list, bool recursive,
               const std::string& mask);
std::int32_t GetPathDepth(const std::string& path);
// Creates an empty file of a unique name (the first three characters of the prefix and
// hexadecimal digits, ".tmp") in the temporary folder; empty on failure.
std::string MakeTempFileName(const std::string& prefix);
// prefix + four hexadecimal digits of a counter + extension in the temporary folder, created
// exclusively; EGetTempFileError on any failure other than a name in use.
std::string CreateUniqueTempFile(const std::string& prefix, const std::string& extension);
// The path, or the first free "name(1).ext", "name(2).ext" ...
std::string GetUniqueFileName(const std::string& path);
std::string GetUniqueFolderName(const std::string& path);
bool EnsureFolder(const std::string& path);
// There are no short (8.3) names here: a short name is the name itself, and so is the long one.
std::string GetShortPathNameNoCheck(const std::string& path);
std::string GetShortFileName(const std::string& path);
std::string GetLongFileName(const std::string& path);
bool IsValidFileName(const std::string& name);
// A name of one path component: not empty, no "/", not "." or "..".
bool IsPlainComponent(const std::string& name);
std::string GetExeFileName();
std::string GetCurrentModuleFileName();
// The file of the loaded program or library that holds the address (a module handle or any
// address inside it), with symbolic links resolved; empty when none does.
std::string ModuleFileName(const void* address);
std::int32_t LastErrorToAvailability();
std::int32_t CheckFileExists(const std::string& fileName);
std::int32_t CheckFolderExists(const std::string& path);
// The first entry matching the pattern's last part (wildcards * and ?; "*.*" matches every
// name) that the attribute mask admits: an entry is left out when it is hidden, a system file, a
// volume label or a directory and the mask does not hold that bit (read-only and archive never
// leave an entry out); "." and ".." are never found. 0 with the record filled (its search open
// until the record is closed), else the availability code of the failure with the record
// closed: 1 nothing matches or no such folder, 2 any other failure, matches that the mask
// left out included (a file that became hidden is not a missing one).
std::int32_t CheckFindFirst(const std::string& pattern, std::int32_t attributes,
                            TZemSearchRec& record);
// The folder with one trailing "/".
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);

}  // namespace Zem
