// Mapped files over the mappings and views of the default file system object (platform/FileEnv.h).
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

MemoryMapFile::MemoryMapFile(const std::string& path)
    : m_env(platform::DefaultFileEnv()),
      m_path(path),
      m_mode(READ),
      m_size(0),
      m_granularity(platform::GetAllocationGranularity()) {}

MemoryMapFile::~MemoryMapFile() {
    Close();
}

void MemoryMapFile::Throw(Action action) const {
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
        platform::SetLastError(platform::kErrorInvalidParameter);
    }
    if (handle == nullptr || handle == platform::INVALID_HANDLE_VALUE) {
        Throw(mode == READ ? OPEN_READ : OPEN_WRITE);
    }
    std::uint64_t length = 0;
    if (!m_env.Size(handle, &length)) {
        const std::uint32_t error = platform::GetLastError();
        m_env.Close(handle);
        platform::SetLastError(error);
        Throw(mode == READ ? OPEN_READ : OPEN_WRITE);
    }
    m_file = handle;
    // A read-only mapping cannot be larger than its file: it maps exactly the file.
    m_size = mode != READ && length < m_granularity ? m_granularity : length;
    try {
        CreateMapping();
    } catch (...) {
        m_file.Close();
        throw;
    }
}

void MemoryMapFile::CreateMapping() {
    if (m_mapping.IsValid() || m_size == 0) {
        return;
    }
    const platform::HANDLE mapping = m_env.Map(
        m_file.Ref(), m_mode == READ ? platform::PAGE_READONLY : platform::PAGE_READWRITE, m_size);
    if (mapping == nullptr) {
        Throw(m_mode == READ ? OPEN_READ : OPEN_WRITE);
    }
    m_mapping = mapping;
}

void* MemoryMapFile::GetView(std::uint64_t offset, unsigned length) {
    if (offset + length > m_size || offset > m_size) {
        platform::SetLastError(platform::kErrorInvalidParameter);
        Throw(GET_VIEW);
    }
    auto found = m_views.find(offset);
    if (found != m_views.end()) {
        return found->second;
    }
    if (!m_mapping.IsValid()) {
        platform::SetLastError(platform::kErrorInvalidHandle);
        Throw(GET_VIEW);
    }
    std::uint64_t bytes = length;
    if (bytes == 0) {
        bytes = m_size - offset < m_granularity ? m_size - offset : m_granularity;
    }
    void* view = m_env.MapView(m_mapping.Ref(),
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
        if (m_flushError == 0) {
            m_flushError = platform::kErrorWriteFault;
        }
    }
    if (m_flushError != 0) {
        platform::SetLastError(m_flushError);
        Throw(FLUSH);
    }
}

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

void MemoryMapFile::Flush() {
    if (m_mapping.IsValid()) {
        UnmapAll(false);
    }
    if (m_file.IsValid() && m_mode != READ) {
        CheckFlushed(m_env.Sync(m_file.Ref()));
    }
}

void MemoryMapFile::Resize(std::uint64_t newSize) {
    if (m_mapping.IsValid()) {
        UnmapAll(false);
        m_mapping.Close();
    }
    if (newSize < m_size) {
        m_env.Seek(m_file.Ref(), static_cast<std::int64_t>(newSize), nullptr, platform::FILE_BEGIN);
        m_env.Truncate(m_file.Ref());
    }
    m_size = newSize;
    CreateMapping();
}

void MemoryMapFile::Close() {
    Close(true);
}

void MemoryMapFile::Close(bool flushViews) {
    if (m_mapping.IsValid()) {
        UnmapAll(flushViews);
        m_mapping.Close();
    }
    if (m_file.IsValid()) {
        m_file.Close();
    }
    m_flushError = 0;
}

void MemoryMapFile::Delete() {
    Close();
    PathT<char> path(m_path);
    if (path.IsFile()) {
        if (!m_env.Delete(m_path.c_str())) {
            Throw(DELETE_FILE);
        }
    }
}

}  // namespace VrelFile
