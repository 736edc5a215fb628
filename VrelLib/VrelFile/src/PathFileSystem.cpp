// File-system operations of paths and the path errors.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "VrelBase/Handle.h"
#include "VrelBase/MessageInfo.h"
#include "VrelFile/FileException.h"
#include "VrelFile/Path.h"
#include "VrelFileMsg.h"
#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/SystemError.h"
#include "platform/Time.h"
#include "platform/Utf16.h"

namespace VrelFile {
namespace {

// Lists, creates, deletes, copies, moves and re-attributes the files that paths name, and turns
// failures into typed exceptions. Errors run through PathTThrow::ThrowError into Raise, which
// reads the platform's last error; after a plain POSIX call, errno has to be converted to it
// first. Operations that change the object's own file set m_attributes back to unknown, so the
// next question reads the disk again.
const char kUnit[] = "VrelPath";

// Must run before anything else changes the last error, which goes into the message. A null second
// leaves the message with one parameter.
template <class Error>
[[noreturn]] void Raise(int id, int line, const std::string& first, const std::string* second) {
    Vrel::SmartPtr<Vrel::MessageInfo> info(
        new Vrel::MessageInfo(VrelFileMsg::kModule, id, kUnit, line));
    info->SetLastError(platform::GetLastError());
    info->AddParameter(first);
    if (second != nullptr) {
        info->AddParameter(*second);
    }
    throw Error(info);
}

}  // namespace

void PathTThrow::ThrowError(ErrorType type, const std::string& first, const std::string& second) {
    // The cases need no break because Raise does not return. LIST_FILES leaves the switch and is
    // raised below it, which also gives the function an ending for a value outside the list.
    switch (type) {
        case SERVER_NAME:
            Raise<CannotRetrieveServerException>(VrelFileMsg::SERVER_NAME, __LINE__, first,
                                                 nullptr);
        case DRIVE_MISSING:
            // The order is turned round here: second becomes the first message parameter and first
            // becomes the second.
            Raise<DriveDoesNotExistException>(VrelFileMsg::DRIVE_MISSING, __LINE__, second, &first);
        case CREATE:
            Raise<FileCannotCreateException>(VrelFileMsg::CREATE, __LINE__, first, nullptr);
        case DELETE:
            Raise<FileCannotDeleteException>(VrelFileMsg::DELETE, __LINE__, first, nullptr);
        case COPY:
            Raise<FileCannotCopyException>(VrelFileMsg::COPY, __LINE__, first, &second);
        case MOVE:
            Raise<FileCannotMoveException>(VrelFileMsg::MOVE, __LINE__, first, &second);
        case SET_ATTRIBUTES:
            Raise<FileCannotSetAttributes>(VrelFileMsg::SET_ATTRIBUTES, __LINE__, first, nullptr);
        case LIST_FILES:
            break;
    }
    Raise<CannotListAllFilesException>(VrelFileMsg::LIST_FILES, __LINE__, first, nullptr);
}

void PathTThrow::ThrowError(ErrorType type, const Vrel::WString& first,
                            const Vrel::WString& second) {
    if (type == LIST_FILES) {
        return;
    }
    ThrowError(type, platform::Utf16ToUtf8(first), platform::Utf16ToUtf8(second));
}

// Walks one directory level and hands the matching entries to sink. The stop flag is a reference
// that is read again after each entry, so setting it during the walk ends it. A path that is no
// directory, or a search that finds nothing, returns without an error.
template <class Sink>
void PathT<char>::List(const bool& stop, const std::string& filter, Sink sink) const {
    if (!IsDirectory()) {
        return;
    }
    const std::string folder = Directory();
    platform::FindData data;
    Vrel::FindHandle search(platform::FindFirstFile((folder + filter).c_str(), &data));
    if (!search.IsValid()) {
        return;
    }
    bool stopped = false;
    for (;;) {
        // These two name the directory itself and its parent; passing them on would send
        // RecursiveDelete round in circles or up the tree.
        if (data.name != "." && data.name != "..") {
            PathT entry(folder + data.name);
            // The search result already holds the facts, so they are put straight into the entry's
            // cache and questions about it need no further lookup.
            entry.m_attributes = data.attributes;
            entry.m_size = data.size;
            entry.m_lastModification = Date(platform::MakeFileTime(data.lastWriteTime));
            sink(entry);
        }
        if (stop) {
            stopped = true;
            break;
        }
        if (!platform::FindNextFile(search.Ref(), &data)) {
            break;
        }
    }
    // FindNextFile returns false both at the end and on failure, and only the last error tells
    // them apart. After a stop that error says nothing about the listing, so it is not checked.
    if (!stopped && platform::GetLastError() != platform::kErrorNoMoreFiles) {
        PathTThrow::ThrowError(PathTThrow::LIST_FILES, m_fullPath, std::string());
    }
}

void PathT<char>::GetFileList(std::vector<PathT>& out, const std::string& filter) const {
    const bool stop = false;
    GetFileListInterruptable(out, stop, filter);
}

// Entries are appended to out, which is not cleared first; after a stop, those found so far remain
// in it.
void PathT<char>::GetFileListInterruptable(std::vector<PathT>& out, const bool& stop,
                                           const std::string& filter) const {
    List(stop, filter, [&](const PathT& entry) { out.push_back(entry); });
}

void PathT<char>::GetFileListSP(std::vector<Vrel::SmartPtr<PathT>>& out,
                                const std::string& filter) const {
    const bool stop = false;
    List(stop, filter,
         [&](const PathT& entry) { out.push_back(Vrel::SmartPtr<PathT>(new PathT(entry))); });
}

void PathT<char>::CreateDir() {
    // The search starts at 1 to pass over the root slash. For "/a/b/c" the loop handles "/a/" and
    // "/a/b/", and the step after it handles the full path.
    for (std::size_t slash = m_fullPath.find(PATH_SEPARATOR, 1); slash != std::string::npos;
         slash = m_fullPath.find(PATH_SEPARATOR, slash + 1)) {
        const std::string prefix = m_fullPath.substr(0, slash + 1);
        const std::uint32_t attributes = platform::GetFileAttributes(prefix.c_str());
        // The result of mkdir is not tested here: if a parent is still missing, creating the full
        // path fails below and is reported there. If something else made the directory in the
        // meantime, the walk simply goes on.
        if (attributes == 0xFFFFFFFFu) {
            ::mkdir(prefix.c_str(), 0777);
        } else if ((attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0) {
            // A file in the place of a parent directory is found by its attributes, not by a
            // failed call, so the error code has to be set by hand.
            platform::SetLastError(platform::kErrorDirectory);
            PathTThrow::ThrowError(PathTThrow::CREATE, prefix, std::string());
        }
    }
    if (m_fullPath.back() != PATH_SEPARATOR) {
        const std::uint32_t attributes = platform::GetFileAttributes(m_fullPath.c_str());
        // An existing directory counts as success, so the call can be repeated.
        if (attributes == 0xFFFFFFFFu) {
            if (::mkdir(m_fullPath.c_str(), 0777) != 0) {
                platform::SetLastErrorFromErrno();
                PathTThrow::ThrowError(PathTThrow::CREATE, m_fullPath, std::string());
            }
        } else if ((attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0) {
            platform::SetLastError(platform::kErrorAlreadyExists);
            PathTThrow::ThrowError(PathTThrow::CREATE, m_fullPath, std::string());
        }
    }
    m_attributes = kUnknownAttributes;
}

void PathT<char>::CreateFileA() {
    // For a bare name Directory is empty, and PathT turns that into ".", so no directory is
    // created.
    PathT folder(Directory());
    if (!folder.Exists()) {
        folder.CreateDir();
    }
    const platform::HANDLE file =
        platform::CreateFile(m_fullPath.c_str(), platform::GENERIC_WRITE,
                             platform::FILE_SHARE_WRITE, platform::CREATE_NEW, 0);
    if (file == platform::INVALID_HANDLE_VALUE) {
        PathTThrow::ThrowError(PathTThrow::CREATE, m_fullPath, std::string());
    }
    platform::CloseHandle(file);
    m_attributes = kUnknownAttributes;
}

void PathT<char>::Delete(bool force) {
    // Each SetAttribute call drops the cache, so the second one starts from the bits the first has
    // written and does not bring the read-only bit back.
    if (force && IsFile()) {
        SetAttribute(platform::FILE_ATTRIBUTE_READONLY, false);
        SetAttribute(platform::FILE_ATTRIBUTE_HIDDEN, false);
    }
    // The three answers are taken before the cache is dropped, so they rest on one state and a
    // throw below leaves no old facts behind. A missing path, or a read-only one without force, is
    // left alone without an error.
    const bool file = IsFile();
    const bool writable = IsWritable();
    const bool directory = IsDirectory();
    m_attributes = kUnknownAttributes;
    if (file && writable) {
        if (::unlink(m_fullPath.c_str()) != 0) {
            platform::SetLastErrorFromErrno();
            PathTThrow::ThrowError(PathTThrow::DELETE, m_fullPath, std::string());
        }
    } else if (directory && writable) {
        // rmdir removes only an empty directory, which is why RecursiveDelete clears the entries
        // first.
        if (::rmdir(m_fullPath.c_str()) != 0) {
            platform::SetLastErrorFromErrno();
            PathTThrow::ThrowError(PathTThrow::DELETE, m_fullPath, std::string());
        }
    }
}

void PathT<char>::RecursiveDelete(bool force) {
    // A link is removed itself. Listing it as a directory would lead into its target and delete
    // what is there.
    if (IsSymbolicLink()) {
        m_attributes = kUnknownAttributes;
        if (::unlink(m_fullPath.c_str()) != 0) {
            platform::SetLastErrorFromErrno();
            PathTThrow::ThrowError(PathTThrow::DELETE, m_fullPath, std::string());
        }
        return;
    }
    std::vector<PathT> entries;
    // The whole list is collected before the first deletion, so the directory does not change
    // while it is being read. A plain file yields an empty list and goes straight to Delete.
    GetFileList(entries, PATH_DEFAULT_FILTER);
    for (PathT& entry : entries) {
        entry.RecursiveDelete(force);
    }
    Delete(force);
}

void PathT<char>::Copy(const std::string& from, const std::string& to, bool failIfExists) {
    if (!platform::CopyFile(from.c_str(), to.c_str(), failIfExists)) {
        PathTThrow::ThrowError(PathTThrow::COPY, from, to);
    }
}

void PathT<char>::Copy(const std::string& to, bool overwrite) const {
    Copy(m_fullPath, to, !overwrite);
}

void PathT<char>::Move(const std::string& from, const std::string& to) {
    if (!platform::MoveFile(from.c_str(), to.c_str())) {
        PathTThrow::ThrowError(PathTThrow::MOVE, from, to);
    }
}

// Unlike Move, this uses the POSIX rename, which replaces an existing target file and fails across
// file systems.
void PathT<char>::Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        platform::SetLastErrorFromErrno();
        PathTThrow::ThrowError(PathTThrow::MOVE, from, to);
    }
}

void PathT<char>::MoveTo(const std::string& to, bool rename) {
    const std::string old = m_fullPath;
    m_fullPath = to;
    m_fullPathLowerCase.clear();
    Initialize();
    const bool moved = rename ? ::rename(old.c_str(), m_fullPath.c_str()) == 0
                              : platform::MoveFile(old.c_str(), m_fullPath.c_str());
    if (!moved) {
        if (rename) {
            platform::SetLastErrorFromErrno();
        }
        // The object names its old file again after a failure. Its attributes were not reset, so
        // they still match that file, and the cleared lower-case copy is rebuilt on demand.
        m_fullPath = old;
        PathTThrow::ThrowError(PathTThrow::MOVE, old, to);
    }
    m_attributes = kUnknownAttributes;
}

void PathT<char>::Move(const std::string& to) {
    MoveTo(to, false);
}

void PathT<char>::Rename(const std::string& to) {
    MoveTo(to, true);
}

void PathT<char>::SetAttribute(FileAttributes attribute, bool on) {
    if (m_attributes == kUnknownAttributes) {
        RefreshInfo();
    }
    // If the attributes cannot be read, the change starts from 0, so that the marker for unknown
    // is not written out as real bits.
    std::uint32_t attributes = m_attributes == kUnknownAttributes ? 0 : m_attributes;
    if (on) {
        attributes |= attribute;
    } else {
        attributes &= ~attribute;
    }
    if (!platform::SetFileAttributes(m_fullPath.c_str(), attributes)) {
        PathTThrow::ThrowError(PathTThrow::SET_ATTRIBUTES, m_fullPath, std::string());
    }
    m_attributes = kUnknownAttributes;
}

std::uint64_t PathT<char>::GetAvailableDiskSpace() const {
    std::uint64_t available = 0;
    std::string folder = Directory();
    // A bare file name has no directory part, so the space is asked for the current directory. A
    // failed query returns 0, the same as a full disk.
    if (folder.empty()) {
        folder.assign(1, PATH_CURRENT);
    }
    if (!platform::GetDiskFreeSpaceEx(folder.c_str(), &available, nullptr, nullptr)) {
        return 0;
    }
    return available;
}

}  // namespace VrelFile
