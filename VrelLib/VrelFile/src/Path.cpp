// Path text, parts and the cached facts of the named file.
#include "VrelFile/Path.h"
#include "platform/Time.h"

#include "VrelBase/StringCompare.h"
#include "VrelBase/StringUtil.h"
#include "VrelFile/FileException.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

#include <unistd.h>

namespace VrelFile {

// Holds a path as tidied text and answers questions about it, some from the text alone and some
// from the disk. Construction from text, assignment and ChangeExtension run Initialize, which
// strips a file address and then canonicalizes. Attributes, size and date are loaded together by
// RefreshInfo on the first question and stay cached until m_attributes goes back to
// kUnknownAttributes. Code that changes the text therefore has to reset that field and clear the
// lower-case copy as well.
const char PathT<char>::PATH_SEPARATOR = '/';
const char PathT<char>::PATH_ROOT = '/';
const char PathT<char>::PATH_SLASH = '/';
const char PathT<char>::PATH_EXTENSION_SEPARATOR = '.';
const char PathT<char>::PATH_CURRENT = '.';
const char PathT<char>::PATH_SPACE = ' ';
const std::string PathT<char>::PATH_SEPARATORS = "/";
const std::string PathT<char>::PATH_DOUBLE_SEPARATOR = "//";
const std::string PathT<char>::PATH_PARENT = "..";
const std::string PathT<char>::PATH_FILE_SCHEME = "file://";
const std::string PathT<char>::PATH_DEFAULT_FILTER = "*.*";
const std::string PathT<char>::PATH_EMPTY_STRING;

namespace {

bool StartsWithNoCase(const std::string& text, std::size_t at, const std::string& prefix) {
    // The position must not lie past the end of the text, or the unsigned subtraction would wrap
    // to a huge value and the length test would pass.
    if (text.size() - at < prefix.size()) {
        return false;
    }
    return Vrel::NoCase::IsEqual(text.substr(at, prefix.size()), prefix);
}

}  // namespace

// Sets "." directly, the same text Initialize gives to an empty path.
PathT<char>::PathT()
    : m_fullPath(1, PATH_CURRENT),
      m_attributes(kUnknownAttributes),
      m_lastModification(),
      m_size(0) {}

PathT<char>::PathT(const char* text)
    : m_fullPath(text != nullptr ? text : ""),
      m_attributes(kUnknownAttributes),
      m_lastModification(),
      m_size(0) {
    Initialize();
}

PathT<char>::PathT(const std::string& text)
    : m_fullPath(text), m_attributes(kUnknownAttributes), m_lastModification(), m_size(0) {
    Initialize();
}

// The counted base is default-constructed, not copied from the other object. The cached facts do
// come along, so a copy answers from them without another disk lookup.
PathT<char>::PathT(const PathT& other)
    : Vrel::CountedObject<PathT<char>>(),
      m_fullPath(other.m_fullPath),
      m_fullPathLowerCase(other.m_fullPathLowerCase),
      m_attributes(other.m_attributes),
      m_lastModification(other.m_lastModification),
      m_size(other.m_size) {}

PathT<char>& PathT<char>::operator=(const PathT& other) {
    m_fullPath = other.m_fullPath;
    m_fullPathLowerCase = other.m_fullPathLowerCase;
    m_attributes = other.m_attributes;
    m_lastModification = other.m_lastModification;
    m_size = other.m_size;
    return *this;
}

PathT<char>& PathT<char>::operator=(const char* text) {
    return *this = std::string(text != nullptr ? text : "");
}

PathT<char>& PathT<char>::operator=(const std::string& text) {
    // Assigning the text already held keeps the cached facts, so this is no way to force a fresh
    // look at the disk.
    if (text == m_fullPath) {
        return *this;
    }
    m_fullPath = text;
    m_fullPathLowerCase.clear();
    Initialize();
    m_attributes = kUnknownAttributes;
    return *this;
}

// The lower-case copy is built on first use, and an empty string marks it as not built yet. That
// is why changes to the text clear it.
const std::string& PathT<char>::FullPathLowerCase() const {
    if (m_fullPathLowerCase.empty()) {
        m_fullPathLowerCase = Vrel::ToLower(m_fullPath);
    }
    return m_fullPathLowerCase;
}

// Leading blanks go before an absolute path or a file address; "file://" is removed, leaving
// the path that follows it.
void PathT<char>::Initialize() {
    const std::size_t first = m_fullPath.find_first_not_of(PATH_SPACE);
    if (first != std::string::npos) {
        if (m_fullPath[first] == PATH_ROOT) {
            m_fullPath.erase(0, first);
        } else if (StartsWithNoCase(m_fullPath, first, PATH_FILE_SCHEME)) {
            m_fullPath.erase(0, first + PATH_FILE_SCHEME.size() - 2);  // keeps the two slashes
        }
    }
    Canonicalize();
    // Text such as "" or "a/.." reduces to nothing, and an empty path becomes the current
    // directory.
    if (m_fullPath.empty()) {
        m_fullPath.assign(1, PATH_CURRENT);
    }
}

// Collapses doubled separators, removes "." steps, resolves ".." against the step before it
// (never below the root; a relative path keeps the ".." it cannot resolve) and drops a trailing
// separator except at the root.
void PathT<char>::Canonicalize() {
    const bool absolute = !m_fullPath.empty() && m_fullPath[0] == PATH_ROOT;
    std::vector<std::string> kept;
    std::size_t start = absolute ? 1 : 0;
    // Counts the ".." steps kept at the front of a relative path, which a later ".." must not
    // cancel. "../x/../.." keeps "..", adds and drops "x", then keeps a second "..", giving
    // "../..".
    std::size_t leadingParents = 0;
    // The loop also runs with start equal to the size, which yields an empty last part that is
    // skipped; this is how "a/" loses its slash. After the last part, start is size + 1 and the
    // loop ends.
    while (start <= m_fullPath.size()) {
        std::size_t end = m_fullPath.find(PATH_SEPARATOR, start);
        if (end == std::string::npos) {
            end = m_fullPath.size();
        }
        const std::string part = m_fullPath.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == PATH_PARENT) {
            // For "/a/b/../c" this drops "b" and the result is "/a/c". In "/.." nothing is left to
            // drop and the path is absolute, so the step vanishes and "/" remains.
            if (kept.size() > leadingParents) {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(part);
                ++leadingParents;
            }
            continue;
        }
        kept.push_back(part);
    }
    std::string result = absolute ? std::string(1, PATH_ROOT) : std::string();
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i != 0) {
            result += PATH_SEPARATOR;
        }
        result += kept[i];
    }
    m_fullPath = result;
}

std::string PathT<char>::Root() const {
    return IsAbsolute() ? std::string(1, PATH_ROOT) : std::string();
}

// The answer depends on the disk: "/a/b" gives "/a/b/" if it is an existing directory and "/a/"
// otherwise. A bare name that is no directory gives an empty string. A non-empty result ends with
// a separator, so a name can be appended directly.
std::string PathT<char>::Directory() const {
    if (IsDirectory()) {
        return m_fullPath.back() == PATH_SEPARATOR ? m_fullPath : m_fullPath + PATH_SEPARATOR;
    }
    const std::size_t slash = m_fullPath.rfind(PATH_SEPARATOR);
    return slash == std::string::npos ? std::string() : m_fullPath.substr(0, slash + 1);
}

std::string PathT<char>::FileName() const {
    const std::size_t slash = m_fullPath.rfind(PATH_SEPARATOR);
    return slash == std::string::npos ? m_fullPath : m_fullPath.substr(slash + 1);
}

// Returns the text after the last dot of the name, without the dot: "a.tar.gz" gives "gz" and
// ".profile" gives "profile". No dot and a final dot both give an empty string.
std::string PathT<char>::FileExtension() const {
    const std::string name = FileName();
    const std::size_t dot = name.rfind(PATH_EXTENSION_SEPARATOR);
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string PathT<char>::GetServer() const {
    std::string name;
    if (!platform::GetComputerName(&name)) {
        PathTThrow::ThrowError(PathTThrow::SERVER_NAME, m_fullPath, std::string());
    }
    return name;
}

bool PathT<char>::GetFullPathAsUNC(std::string& /*out*/) const {
    return false;
}

std::string PathT<char>::MakeURI(const std::string& path) {
    if (!path.empty() && path[0] == PATH_ROOT) {
        return PATH_FILE_SCHEME + path;
    }
    return PATH_FILE_SCHEME + PATH_ROOT + path;
}

// Tells whether the last step of a name is "." or "..", ignoring trailing slashes of either kind.
// "a/../" is true, while "a.." is false because the dots belong to a longer name, and "..." is
// false because it has three.
bool PathT<char>::IsDotDirectory(const std::string& name) {
    std::size_t end = name.size();
    while (end > 0 && (name[end - 1] == '/' || name[end - 1] == '\\')) {
        --end;
    }
    std::size_t dots = 0;
    while (dots < end && name[end - 1 - dots] == '.') {
        ++dots;
    }
    if (dots == 0 || dots > 2) {
        return false;
    }
    if (dots == end) {
        return true;
    }
    const char before = name[end - 1 - dots];
    return before == '/' || before == '\\' || before == ':';
}

// Leading dots of the extension are dropped, so "zip" and ".zip" act alike. On "b.tar.gz", ADD
// gives "b.tar.gz.zip", REPLACE_LAST gives "b.tar.zip" and REPLACE_ALL gives "b.zip".
PathT<char>& PathT<char>::ChangeExtension(const std::string& extension, ChangeExtensionMode mode) {
    const std::size_t firstNonDot = extension.find_first_not_of(PATH_EXTENSION_SEPARATOR);
    const std::string ext =
        firstNonDot == std::string::npos ? std::string() : extension.substr(firstNonDot);
    // The dot of the current directory is not an extension separator, so it is taken away before
    // the modes look for one.
    if (m_fullPath == ".") {
        m_fullPath.clear();
    }
    const std::size_t slash = m_fullPath.rfind(PATH_SEPARATOR);
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    switch (mode) {
        case ADD:
            if (m_fullPath.empty() || m_fullPath.back() != PATH_EXTENSION_SEPARATOR) {
                m_fullPath += PATH_EXTENSION_SEPARATOR;
            }
            m_fullPath += ext;
            break;
        case REPLACE_LAST: {
            const std::size_t dot = m_fullPath.rfind(PATH_EXTENSION_SEPARATOR);
            // A dot before nameStart belongs to a directory: in "/a.d/b" the last dot must not be
            // cut, and the result is "/a.d/b.zip".
            if (dot != std::string::npos && dot >= nameStart) {
                m_fullPath.erase(dot);
            }
            m_fullPath += PATH_EXTENSION_SEPARATOR;
            m_fullPath += ext;
            break;
        }
        case REPLACE_ALL: {
            const std::size_t dot = m_fullPath.find(PATH_EXTENSION_SEPARATOR, nameStart);
            if (dot != std::string::npos) {
                m_fullPath.erase(dot + 1);
            } else {
                m_fullPath += PATH_EXTENSION_SEPARATOR;
            }
            m_fullPath += ext;
            break;
        }
    }
    Initialize();
    m_fullPathLowerCase.clear();
    m_attributes = kUnknownAttributes;
    return *this;
}

// A failed lookup changes nothing, so m_attributes stays unknown and the next question tries
// again. A missing file is therefore not remembered as missing, while the facts of a found one are
// kept.
void PathT<char>::RefreshInfo() const {
    platform::FileAttributeData data;
    if (!platform::GetFileAttributesEx(m_fullPath.c_str(), &data)) {
        return;
    }
    m_attributes = data.attributes;
    m_size = data.size;
    m_lastModification = Date(platform::MakeFileTime(data.lastWriteTime));
}

bool PathT<char>::HasAttribute(std::uint32_t bit) const {
    if (m_attributes == kUnknownAttributes) {
        RefreshInfo();
    }
    // The test for unknown comes first, because the bits of that marker value could otherwise be
    // taken for real attributes.
    return m_attributes != kUnknownAttributes && (m_attributes & bit) != 0;
}

bool PathT<char>::Exists() const {
    if (m_attributes == kUnknownAttributes) {
        RefreshInfo();
    }
    return m_attributes != kUnknownAttributes;
}

bool PathT<char>::IsDirectory() const {
    return HasAttribute(platform::FILE_ATTRIBUTE_DIRECTORY);
}

bool PathT<char>::IsFile() const {
    // Exists has to run first, as it loads the m_attributes that the second test reads. Whatever
    // exists and is not a directory counts as a file.
    return Exists() && (m_attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool PathT<char>::IsReadOnly() const {
    return HasAttribute(platform::FILE_ATTRIBUTE_READONLY);
}

bool PathT<char>::IsHidden() const {
    return HasAttribute(platform::FILE_ATTRIBUTE_HIDDEN);
}

bool PathT<char>::IsNotIndexed() const {
    return HasAttribute(platform::FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
}

bool PathT<char>::IsSymbolicLink() const {
    return HasAttribute(platform::FILE_ATTRIBUTE_REPARSE_POINT);
}

// Judged from the offline attribute alone; no attempt is made to open the file.
bool PathT<char>::IsReadable() const {
    return Exists() && (m_attributes & platform::FILE_ATTRIBUTE_OFFLINE) == 0;
}

bool PathT<char>::IsWritable() const {
    return IsReadable() && (m_attributes & platform::FILE_ATTRIBUTE_READONLY) == 0;
}

const std::uint64_t& PathT<char>::Size() const {
    // Called only to load the facts if they are unknown. The reference returned is to the cached
    // field, so its value can change with a later refresh.
    Exists();
    return m_size;
}

const PathT<char>::Date& PathT<char>::GetLastModificationDate() const {
    Exists();
    return m_lastModification;
}

// Only "." is accepted as the drive, meaning the current one.
PathT<char> PathT<char>::GetCurrentPath(const char& drive) {
    if (drive != PATH_CURRENT) {
        throw InvalidPathException();
    }
    std::string buffer(4096, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        throw InvalidPathException();
    }
    // Going through c_str stops at the terminator that getcwd wrote; the whole buffer would bring
    // its padding of zero characters into the path.
    return PathT(buffer.c_str());
}

// Only the text is written; the cached attributes, size and date are left out.
Vrel::BinaryStream& operator<<(Vrel::BinaryStream& stream, const PathT<char>& path) {
    return stream << path.FullPath();
}

Vrel::BinaryStream& operator>>(Vrel::BinaryStream& stream, PathT<char>& path) {
    return stream >> path.m_fullPath;
}

}  // namespace VrelFile
