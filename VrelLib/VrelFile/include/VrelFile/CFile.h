// The file library's owner of one open file: open in one of three modes with a caching hint,
// whole-block reads and writes, seeks within 32-bit offsets, size changes, flush, delete. The
// object counts position and size itself, so those queries make no system call.
// A file object belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include <unistd.h>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelBase/Handle.h"
#include "VrelFile/FileException.h"
#include "VrelFile/Path.h"
#include "platform/File.h"
#include "platform/SystemError.h"

namespace VrelFile {

// Reads, writes, moves and resizes one file through the platform layer, keeping its own position
// and size beside the system's file pointer. CFileBase holds the path and the common error exit;
// CFileT does the work once Open has filled the handle and both counters. Read, Write, Seek and
// SetSize move the pointer and then bring the counters into line, and Tell, Size and IsEndOfFile
// answer from those counters alone. Throw takes its cause from the thread's last error, so the
// argument checks set that error before calling it.
class CFileBase {
public:
    // Names the failed step for Throw. A failure to set the end of the file is reported as SEEK
    // too.
    enum Action { OPEN_READ = 0, OPEN_WRITE = 1, DELETE_FILE = 3, SEEK = 5, WRITE = 6, READ = 7 };

    virtual unsigned Write(const void* data, unsigned size, unsigned count) = 0;
    virtual unsigned Read(void* data, unsigned size, unsigned count, bool exact) = 0;
    virtual ~CFileBase();

    const PathT<char>& GetPath() const { return m_path; }

protected:
    explicit CFileBase(const std::string& path) : m_path(path) {}
    // Raises the error of a failed operation on this file, with the thread's last error.
    [[noreturn]] void Throw(Action action) const;

    PathT<char> m_path;
};

template <class Offset>
class CFileT : public CFileBase {
public:
    enum AccessHint { NORMAL = 0, SEQUENTIAL = 1, RANDOM = 2, TEMPORARY = 3, DELETE_ON_CLOSE = 4 };
    enum OpenMode { READ_ONLY = 0, READ_WRITE = 1, CREATE = 2 };
    using Origin = std::uint32_t;  // platform::FILE_BEGIN, FILE_CURRENT, FILE_END
    using Direction = Vrel::BinaryStreamBuf::Direction;

    CFileT(const std::string& path, AccessHint hint, bool buffered, bool extra)
        : CFileBase(path),
          m_hint(hint),
          m_buffered(buffered),
          m_writable(false),
          m_extra(extra),
          m_position(0),
          m_size(0) {}
    ~CFileT() override = default;

    // Returns bytes, not elements, and treats a short write as a failure. The product is formed in
    // 64 bits because 65536 elements of 65536 bytes would wrap to 0 in 32 bits and pass as an
    // empty write.
    unsigned Write(const void* data, unsigned size, unsigned count) override {
        const std::uint64_t total = static_cast<std::uint64_t>(size) * count;
        std::uint32_t done = 0;
        if (total > 0xFFFFFFFFu) {
            platform::SetLastError(platform::kErrorInvalidParameter);
            Throw(WRITE);
        }
        if (!platform::WriteFile(m_handle.Ref(), data, static_cast<std::uint32_t>(total), &done) ||
            done != total) {
            Throw(WRITE);
        }
        if (m_position + static_cast<std::uint64_t>(done) > 0xFFFFFFFFu) {
            Throw(WRITE);
        }
        m_position += done;
        // Only a write that ends past the old end grows the file: with size 100, 20 bytes at 90
        // give 110, while 20 bytes at 10 leave 100.
        if (m_size < m_position) {
            m_size = m_position;
        }
        return done;
    }

    // With exact false, a short count at the end of the file is a normal result, so the caller
    // must look at the returned number of bytes. With exact true, anything less than the full
    // amount raises the end-of-file error.
    unsigned Read(void* data, unsigned size, unsigned count, bool exact) override {
        const std::uint64_t total = static_cast<std::uint64_t>(size) * count;
        std::uint32_t done = 0;
        if (total > 0xFFFFFFFFu) {
            platform::SetLastError(platform::kErrorInvalidParameter);
            Throw(READ);
        }
        if (!platform::ReadFile(m_handle.Ref(), data, static_cast<std::uint32_t>(total), &done)) {
            Throw(READ);
        }
        if (exact && done != total) {
            platform::SetLastError(platform::kErrorHandleEof);
            Throw(READ);
        }
        if (m_position + static_cast<std::uint64_t>(done) > 0xFFFFFFFFu) {
            Throw(READ);
        }
        m_position += done;
        return done;
    }

    virtual void Open(int mode) {
        std::uint32_t flags = m_buffered ? 0 : platform::FILE_FLAG_WRITE_THROUGH;
        switch (m_hint) {
            case NORMAL:
                flags |= platform::FILE_ATTRIBUTE_NORMAL;
                break;
            case SEQUENTIAL:
                flags |= platform::FILE_FLAG_SEQUENTIAL_SCAN;
                break;
            case RANDOM:
                flags |= platform::FILE_FLAG_RANDOM_ACCESS;
                break;
            case TEMPORARY:
                flags |= platform::FILE_ATTRIBUTE_TEMPORARY;
                break;
            case DELETE_ON_CLOSE:
                flags |= platform::FILE_FLAG_DELETE_ON_CLOSE;
                break;
        }
        platform::HANDLE handle = platform::INVALID_HANDLE_VALUE;
        const char* path = m_path.FullPath().c_str();
        // Reading needs an existing file and lets others read and write it meanwhile. Both writing
        // modes ask for no sharing and make a missing file; CREATE also empties an existing one.
        if (mode == READ_ONLY) {
            handle = platform::CreateFile(path, platform::GENERIC_READ,
                                          platform::FILE_SHARE_READ | platform::FILE_SHARE_WRITE,
                                          platform::OPEN_EXISTING, flags);
        } else if (mode == READ_WRITE || mode == CREATE) {
            handle = platform::CreateFile(
                path, platform::GENERIC_READ | platform::GENERIC_WRITE, 0,
                mode == READ_WRITE ? platform::OPEN_ALWAYS : platform::CREATE_ALWAYS, flags);
        } else {
            // The handle is still invalid here, so an unknown mode leaves through the same check
            // as a failed open, with this error as its cause.
            platform::SetLastError(platform::kErrorInvalidParameter);
        }
        m_writable = mode == READ_WRITE || mode == CREATE;
        m_handle = handle;
        if (!m_handle.IsValid()) {
            Throw(mode == READ_ONLY ? OPEN_READ : OPEN_WRITE);
        }
        std::uint64_t size = 0;
        platform::GetFileSizeEx(m_handle.Ref(), &size);
        m_position = 0;
        m_size = static_cast<Offset>(size);
    }

    virtual void Close() {
        if (m_handle.IsValid()) {
            m_handle.Close();
        }
    }

    // The handle is closed before the name is removed, and a path that is not a file is passed
    // over without an error.
    virtual void Delete() {
        Close();
        if (m_path.IsFile()) {
            m_path.ClearAttributes();
            if (::unlink(m_path.FullPath().c_str()) != 0) {
                platform::SetLastErrorFromErrno();
                Throw(DELETE_FILE);
            }
        }
        m_path.ClearAttributes();
    }

    virtual Offset Tell() { return m_position; }
    // True as soon as the position reaches the size, without a read having to fail first; an empty
    // file is at its end right after Open.
    virtual bool IsEndOfFile() { return m_position == m_size; }

    // The offset is a plain distance and the direction gives its sign: 30 backward from the end of
    // a 100-byte file lands on 70. Backward from the beginning is refused even for 0.
    virtual void Seek(Offset offset, Origin origin, Direction direction) {
        const bool backward = direction == Vrel::BinaryStreamBuf::Backward;
        if (backward) {
            if (origin == platform::FILE_BEGIN ||
                (origin == platform::FILE_END && offset > m_size) ||
                (origin == platform::FILE_CURRENT && offset > m_position)) {
                throw SeekOutOfRangeException();
            }
        } else if (origin == platform::FILE_END &&
                   static_cast<std::uint64_t>(m_size) + offset > 0xFFFFFFFFu) {
            throw SeekOutOfRangeException();
        }
        // Widened before the sign is applied, since negating an unsigned 32-bit 30 would give
        // 4294967266.
        const std::int64_t distance =
            backward ? -static_cast<std::int64_t>(offset) : static_cast<std::int64_t>(offset);
        std::uint64_t position = 0;
        if (!platform::SetFilePointerEx(m_handle.Ref(), distance, &position, origin)) {
            Throw(SEEK);
        }
        // Catches a forward move from the current position that passes the 32-bit limit, a case
        // the checks above leave to the resulting position.
        if (position > 0xFFFFFFFFu) {
            platform::SetLastError(platform::kErrorSeek);
            Throw(SEEK);
        }
        m_position = static_cast<Offset>(position);
        // A move past the end counts as growth at once: seeking to 150 in a 100-byte file makes
        // Size report 150. SetSize and Extend build on this.
        if (m_size < m_position) {
            m_size = m_position;
        }
    }

    virtual Offset Size() { return m_size; }

    // Leaves the position at the new end, except when the size is unchanged and force is false,
    // which does nothing. With force, an equal size takes the shrinking branch and sets the end
    // again.
    virtual void SetSize(Offset newSize, bool force) {
        if (newSize == Size() && !force) {
            return;
        }
        if (newSize <= Size()) {
            if (!platform::SetFilePointerEx(m_handle.Ref(), newSize, nullptr,
                                            platform::FILE_BEGIN) ||
                !platform::SetEndOfFile(m_handle.Ref())) {
                Throw(SEEK);
            }
            m_size = newSize;
            m_position = newSize;
            return;
        }
        // Kept because Seek already raises m_size to the new value; if setting the end then fails,
        // the old size is put back.
        const Offset oldSize = m_size;
        Seek(newSize, platform::FILE_BEGIN, Vrel::BinaryStreamBuf::Forward);
        if (!platform::SetEndOfFile(m_handle.Ref())) {
            m_size = oldSize;
            Throw(SEEK);
        }
        m_size = newSize;
        m_position = newSize;
    }

    virtual void Flush() {
        if (m_writable) {
            platform::FlushFileBuffers(m_handle.Ref());
        }
    }

    // Grows by count, not to count. Seek checks the 32-bit limit and updates both counters, so 50
    // added to 100 bytes leaves size and position at 150.
    virtual void Extend(Offset count) {
        Seek(count, platform::FILE_END, Vrel::BinaryStreamBuf::Forward);
        if (!platform::SetEndOfFile(m_handle.Ref())) {
            Throw(SEEK);
        }
    }

private:
    Vrel::Handle m_handle;
    AccessHint m_hint;
    bool m_buffered;
    bool m_writable;
    bool m_extra;
    // Must follow the handle's file pointer; code that moves the pointer has to update this as
    // well.
    Offset m_position;
    // Asked from the system only in Open, then kept by the methods above.
    Offset m_size;
};

}  // namespace VrelFile
