// Mapped files over the mappings and views of a file system object (platform/FileEnv.h).
#include "VrelFile/MemoryMapFile.h"

#include "VrelBase/MessageInfo.h"
#include "VrelFile/FileException.h"
#include "VrelFile/Path.h"
#include "VrelFileMsg.h"
#include "platform/File.h"
#include "platform/FileEnv.h"
#include "platform/FileMapping.h"
#include "platform/SystemError.h"

namespace VrelFile {

// Maps a file into memory and hands out pointers to ranges of it. Open gets the file handle,
// settles m_size and builds the mapping; GetView maps ranges from that mapping and keeps them in
// m_views under their start offset, where the flush and release calls look them up. Reported
// failures go through Throw, which turns the platform's last error into an exception, so that
// error must be set before the call. Teardown runs from views to mapping to file.
MemoryMapFile::MemoryMapFile(platform::FileEnv& env, const std::string& path)
    : m_env(env),
      m_path(path),
      m_mode(READ),
      m_size(0),
      m_granularity(platform::GetAllocationGranularity()) {}

MemoryMapFile::~MemoryMapFile() {
    Close();
}

// Takes the handle by reference and leaves it at INVALID_HANDLE_VALUE, so a second call on the
// same member closes nothing.
void MemoryMapFile::CloseHandle(platform::HANDLE& handle) {
    if (IsValid(handle)) {
        m_env.Close(handle);
    }
    handle = platform::INVALID_HANDLE_VALUE;
}

void MemoryMapFile::Throw(Action action) const {
    // GET_VIEW is the fallback id: an action without a branch below is reported as a view error,
    // in a plain FileException.
    int id = VrelFileMsg::GET_VIEW;
    if (action == OPEN_READ) {
        id = VrelFileMsg::OPEN_READ;
    } else if (action == OPEN_WRITE) {
        id = VrelFileMsg::OPEN_WRITE;
    } else if (action == DELETE_FILE) {
        id = VrelFileMsg::DELETE;
    } else if (action == FLUSH) {
        id = VrelFileMsg::WRITE;
    }
    Vrel::SmartPtr<Vrel::MessageInfo> info(
        new Vrel::MessageInfo(VrelFileMsg::kModule, id, "VrelMemoryMapFile", __LINE__));
    info->SetLastError(platform::GetLastError());
    info->AddParameter(m_path);
    if (action == OPEN_READ || action == OPEN_WRITE) {
        throw FileCannotOpenException(info);
    }
    if (action == FLUSH) {
        throw WriteErrorException(info);
    }
    throw FileException(info);
}

void MemoryMapFile::Open(OpenMode mode) {
    m_mode = mode;
    platform::HANDLE handle = platform::INVALID_HANDLE_VALUE;
    if (mode == READ) {
        handle = m_env.OpenFile(m_path.c_str(), platform::GENERIC_READ,
                                platform::FILE_SHARE_READ | platform::FILE_SHARE_WRITE,
                                platform::OPEN_EXISTING, platform::FILE_ATTRIBUTE_NORMAL);
    } else if (mode == READ_WRITE || mode == CREATE) {
        handle =
            m_env.OpenFile(m_path.c_str(), platform::GENERIC_READ | platform::GENERIC_WRITE, 0,
                           mode == READ_WRITE ? platform::OPEN_ALWAYS : platform::CREATE_ALWAYS,
                           platform::FILE_ATTRIBUTE_NORMAL);
    } else {
        // No open call runs for an unknown mode, so the error code is set by hand for Throw to
        // pick up.
        platform::SetLastError(platform::kErrorInvalidParameter);
    }
    if (handle == nullptr || handle == platform::INVALID_HANDLE_VALUE) {
        Throw(mode == READ ? OPEN_READ : OPEN_WRITE);
    }
    std::uint64_t length = 0;
    if (!m_env.Size(handle, &length)) {
        // Closing the handle may change the last error, so the code from Size is saved and put
        // back before Throw reads it.
        const std::uint32_t error = platform::GetLastError();
        m_env.Close(handle);
        platform::SetLastError(error);
        Throw(mode == READ ? OPEN_READ : OPEN_WRITE);
    }
    m_file = handle;
    // A read-only mapping cannot be larger than its file: it maps exactly the file.
    m_size = mode != READ && length < m_granularity ? m_granularity : length;
    // The file is already open here, so a failed mapping must close it before the exception
    // leaves; otherwise m_file would stay set on an object that never finished opening.
    try {
        CreateMapping();
    } catch (...) {
        CloseHandle(m_file);
        throw;
    }
}

// Does nothing when a mapping exists, so Resize has to close the old one first. A size of 0 gets
// no mapping either: an empty file opened for reading opens normally, and GetView on it then fails
// with an invalid handle error.
void MemoryMapFile::CreateMapping() {
    if (IsValid(m_mapping) || m_size == 0) {
        return;
    }
    const platform::HANDLE mapping = m_env.Map(
        m_file, m_mode == READ ? platform::PAGE_READONLY : platform::PAGE_READWRITE, m_size);
    if (mapping == nullptr) {
        Throw(m_mode == READ ? OPEN_READ : OPEN_WRITE);
    }
    m_mapping = mapping;
}

void* MemoryMapFile::GetView(std::uint64_t offset, unsigned length) {
    // The second test catches a sum that wraps around: with an offset close to the 64-bit maximum,
    // offset + length can come out small and pass the first test.
    if (offset + length > m_size || offset > m_size) {
        platform::SetLastError(platform::kErrorInvalidParameter);
        Throw(GET_VIEW);
    }
    // Views are keyed by start offset, so asking again for an offset returns the pointer already
    // handed out.
    auto found = m_views.find(offset);
    if (found != m_views.end()) {
        return found->second;
    }
    if (!IsValid(m_mapping)) {
        platform::SetLastError(platform::kErrorInvalidHandle);
        Throw(GET_VIEW);
    }
    std::uint64_t bytes = length;
    // Length 0 asks for one granule, or for what is left of the file if that is less. With m_size
    // 10000 and a granularity of 4096, offset 4096 maps 4096 bytes and offset 8192 maps 1808.
    if (bytes == 0) {
        bytes = m_size - offset < m_granularity ? m_size - offset : m_granularity;
    }
    void* view = m_env.MapView(m_mapping,
                               m_mode == READ ? platform::FILE_MAP_READ : platform::FILE_MAP_WRITE,
                               offset, static_cast<std::size_t>(bytes));
    if (view == nullptr) {
        Throw(GET_VIEW);
    }
    m_views[offset] = view;
    return view;
}

// A failed flush is sticky: the pages it could not write are clean again for the kernel, so a
// later msync or fsync would report success for them. Every later flush fails too, until the
// file is closed.
void MemoryMapFile::CheckFlushed(bool flushed) {
    if (!flushed) {
        m_flushError = platform::GetLastError();
        // Zero in m_flushError means that no flush has failed, so a failure that left no error
        // code gets one here; without it the check below would let the failure pass.
        if (m_flushError == 0) {
            m_flushError = platform::kErrorWriteFault;
        }
    }
    if (m_flushError != 0) {
        platform::SetLastError(m_flushError);
        Throw(FLUSH);
    }
}

// The offset must be the one given to GetView, not a position inside the view; with no view there,
// the call does nothing.
void MemoryMapFile::FlushView(std::uint64_t offset, unsigned length) {
    auto found = m_views.find(offset);
    if (found != m_views.end()) {
        CheckFlushed(m_env.SyncView(found->second, length));
    }
}

void MemoryMapFile::ReleaseView(std::uint64_t offset, bool flush) {
    auto found = m_views.find(offset);
    if (found == m_views.end()) {
        return;
    }
    // The sync result is held back until the view is unmapped and erased, so when CheckFlushed
    // throws, no entry for a released view stays in m_views.
    const bool flushed = !flush || m_env.SyncView(found->second, 0);
    m_env.Unmap(found->second);
    m_views.erase(found);
    if (flush) {
        CheckFlushed(flushed);
    }
}

void MemoryMapFile::UnmapAll(bool flush) {
    for (auto& [offset, view] : m_views) {
        if (flush) {
            m_env.SyncView(view, 0);
        }
        m_env.Unmap(view);
    }
    m_views.clear();
}

// Invalidates the pointers GetView has handed out. The mapping itself stays open, so views can be
// requested again afterwards. Nothing is synced view by view, because the Sync on the file covers
// the written pages.
void MemoryMapFile::Flush() {
    if (IsValid(m_mapping)) {
        UnmapAll(false);
    }
    if (IsValid(m_file) && m_mode != READ) {
        CheckFlushed(m_env.Sync(m_file));
    }
}

void MemoryMapFile::StartFlush() {
    if (IsValid(m_file) && m_mode != READ) {
        // Only a head start: the flush that follows reports what fails.
        m_env.StartSync(m_file);
    }
}

// A growth keeps the views: the file's bytes under them stay where they are, and the new
// mapping only adds to the file. A cut unmaps them all first (a view past the new end would
// fault), and so does a growth that fails.
void MemoryMapFile::Resize(std::uint64_t newSize) {
    const bool grows = newSize >= m_size;
    if (IsValid(m_mapping)) {
        if (!grows) {
            UnmapAll(false);
        }
        CloseHandle(m_mapping);
    }
    if (!grows) {
        m_env.Seek(m_file, static_cast<std::int64_t>(newSize), nullptr, platform::FILE_BEGIN);
        m_env.Truncate(m_file);
    }
    // CreateMapping takes its length from m_size, so the new size has to be in place first.
    m_size = newSize;
    try {
        CreateMapping();
    } catch (...) {
        UnmapAll(false);
        throw;
    }
}

void MemoryMapFile::Close() {
    Close(true);
}

// Does not throw on a failed view sync, which lets the destructor use it; a caller who needs to
// learn of write errors calls Flush first.
void MemoryMapFile::Close(bool flushViews) {
    if (IsValid(m_mapping)) {
        UnmapAll(flushViews);
        CloseHandle(m_mapping);
    }
    CloseHandle(m_file);
    m_flushError = 0;
}

void MemoryMapFile::Delete() {
    Close();
    // The file is closed before it is removed. A path without attributes (all bits set) or one
    // that names a directory is skipped without an error.
    const std::uint32_t attributes = m_env.Attributes(m_path.c_str());
    if (attributes != 0xFFFFFFFFu && (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0) {
        if (!m_env.Delete(m_path.c_str())) {
            Throw(DELETE_FILE);
        }
    }
}

}  // namespace VrelFile
