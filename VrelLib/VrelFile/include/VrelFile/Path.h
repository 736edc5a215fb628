// Paths of the file library: a native path in one canonical text form (no "." steps, ".."
// resolved where it can be, no doubled or trailing separator except the root), its parts, and
// the facts of the file it names, read once and kept until something makes them stale; the
// file-system operations on paths (listing, creating, deleting, copying, moving, disk space).
// A path object belongs to one thread at a time; its reference count is interlocked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Vrel/DateTime.h"
#include "VrelBase/BinaryStream.h"
#include "VrelBase/RefCount.h"
#include "VrelBase/WString.h"

namespace VrelFile {

// Raises the path errors of the library with their messages and the thread's last error.
class PathTThrow {
public:
    enum ErrorType {
        SERVER_NAME = 0,
        DRIVE_MISSING = 1,
        CREATE = 2,
        DELETE = 3,
        COPY = 4,
        MOVE = 5,
        SET_ATTRIBUTES = 6,
        LIST_FILES = 7,
    };

    // `second` is empty for the messages with one parameter.
    [[noreturn]] static void ThrowError(ErrorType type, const std::string& first,
                                        const std::string& second);
    // The same for wide texts; LIST_FILES raises nothing here.
    static void ThrowError(ErrorType type, const Vrel::WString& first, const Vrel::WString& second);
};

template <class Char>
class PathT;

template <>
class PathT<char> : public Vrel::CountedObject<PathT<char>> {
public:
    // The time of the last write.
    using Date = Vrel::DateTime;
    using FileAttributes = std::uint32_t;

    enum ChangeExtensionMode { ADD = 0, REPLACE_LAST = 1, REPLACE_ALL = 2 };

    static const char PATH_SEPARATOR;
    static const char PATH_ROOT;
    static const char PATH_SLASH;
    static const char PATH_EXTENSION_SEPARATOR;
    static const char PATH_CURRENT;
    static const char PATH_SPACE;
    static const std::string PATH_SEPARATORS;
    static const std::string PATH_DOUBLE_SEPARATOR;
    static const std::string PATH_PARENT;
    static const std::string PATH_FILE_SCHEME;
    static const std::string PATH_DEFAULT_FILTER;
    static const std::string PATH_EMPTY_STRING;

    PathT();
    PathT(const char* text);         // NOLINT: paths convert from text
    PathT(const std::string& text);  // NOLINT
    PathT(const PathT& other);
    PathT& operator=(const PathT& other);
    PathT& operator=(const char* text);
    PathT& operator=(const std::string& text);
    ~PathT() = default;

    bool operator==(const PathT& other) const { return m_fullPath == other.m_fullPath; }
    bool operator!=(const PathT& other) const { return m_fullPath != other.m_fullPath; }
    bool operator==(const std::string& other) const { return m_fullPath == other; }
    bool operator!=(const std::string& other) const { return m_fullPath != other; }
    bool operator<(const PathT& other) const { return m_fullPath < other.m_fullPath; }
    bool operator<(const std::string& other) const { return m_fullPath < other; }

    const std::string& FullPath() const { return m_fullPath; }
    const std::string& operator*() const { return m_fullPath; }
    const std::string& FullPathLowerCase() const;

    // Native paths have neither drives nor UNC names.
    bool HasDrive() const { return false; }
    bool IsUNC() const { return false; }
    bool IsAbsolute() const { return !m_fullPath.empty() && m_fullPath[0] == PATH_ROOT; }
    bool IsRelative() const { return !IsAbsolute(); }
    std::string Root() const;
    std::string Directory() const;
    std::string FileName() const;
    std::string FileExtension() const;
    // The computer's own name: every path here is on this computer.
    std::string GetServer() const;
    // No universal name exists here: `out` is left alone and the answer is false.
    bool GetFullPathAsUNC(std::string& out) const;
    bool IsLocal() const { return true; }
    std::string GetURI() const { return MakeURI(m_fullPath); }
    static std::string MakeURI(const std::string& path);
    static bool IsDotDirectory(const std::string& name);
    PathT& ChangeExtension(const std::string& extension, ChangeExtensionMode mode);
    // Names compare byte by byte here, so the stored case is the case written.
    void RetrieveCasing() {}

    bool Exists() const;
    bool IsDirectory() const;
    bool IsFile() const;
    bool IsReadOnly() const;
    bool IsHidden() const;
    bool IsNotIndexed() const;
    bool IsReadable() const;
    bool IsWritable() const;
    bool IsSymbolicLink() const;
    const std::uint64_t& Size() const;
    const Date& GetLastModificationDate() const;
    void ClearAttributes() { m_attributes = kUnknownAttributes; }
    // The current folder; any other drive than '.' does not exist here (InvalidPathException).
    static PathT GetCurrentPath(const char& drive);

    // File-system operations.
    void GetFileList(std::vector<PathT>& out,
                     const std::string& filter = PATH_DEFAULT_FILTER) const;
    void GetFileListInterruptable(std::vector<PathT>& out, const bool& stop,
                                  const std::string& filter = PATH_DEFAULT_FILTER) const;
    void GetFileListSP(std::vector<Vrel::SmartPtr<PathT>>& out,
                       const std::string& filter = PATH_DEFAULT_FILTER) const;
    void CreateDir();
    void CreateFileA();
    void Delete(bool force);
    // Removes the folder and everything in it; a symbolic link is removed itself, never
    // followed.
    void RecursiveDelete(bool force);
    static void Copy(const std::string& from, const std::string& to, bool failIfExists);
    void Copy(const std::string& to, bool overwrite) const;
    static void Move(const std::string& from, const std::string& to);
    void Move(const std::string& to);
    static void Rename(const std::string& from, const std::string& to);
    void Rename(const std::string& to);
    void SetAttribute(FileAttributes attribute, bool on);
    std::uint64_t GetAvailableDiskSpace() const;

private:
    friend class Vrel::CountedObject<PathT<char>>;
    friend Vrel::BinaryStream& operator>>(Vrel::BinaryStream& stream, PathT<char>& path);

    static constexpr std::uint32_t kUnknownAttributes = 0xFFFFFFFFu;

    void Initialize();
    void Canonicalize();
    void RefreshInfo() const;
    bool HasAttribute(std::uint32_t bit) const;
    template <class Sink>
    void List(const bool& stop, const std::string& filter, Sink sink) const;
    void MoveTo(const std::string& to, bool rename);

    Vrel::SPRefCounter m_refCount;
    std::string m_fullPath;
    mutable std::string m_fullPathLowerCase;
    mutable std::uint32_t m_attributes;
    mutable Date m_lastModification;
    mutable std::uint64_t m_size;
};

using Path = PathT<char>;

template <class Char = char>
class PathComparatorT {
public:
    explicit PathComparatorT(bool caseSensitive) : m_caseSensitive(caseSensitive) {}
    bool operator()(const PathT<Char>& a, const PathT<Char>& b) const {
        if (m_caseSensitive) {
            return a < b;
        }
        return a.FullPathLowerCase() < b.FullPathLowerCase();
    }

private:
    bool m_caseSensitive;
};

Vrel::BinaryStream& operator<<(Vrel::BinaryStream& stream, const PathT<char>& path);
Vrel::BinaryStream& operator>>(Vrel::BinaryStream& stream, PathT<char>& path);

}  // namespace VrelFile
