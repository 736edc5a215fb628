#include "vcl/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/SystemError.h"
#include "vcl/Exception.h"

namespace vcl {

std::int64_t TStream::GetSize() {
    std::int64_t position = Seek(0, TSeekOrigin::soCurrent);
    std::int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

void TStream::SetSize(std::int64_t) {}

void TStream::ReadBuffer(void* buffer, std::int32_t count) {
    if (count != 0 && Read(buffer, count) != count) {
        throw EReadError(std::string("Stream read error"));
    }
}

void TStream::WriteBuffer(const void* buffer, std::int32_t count) {
    if (count != 0 && Write(buffer, count) != count) {
        throw EWriteError(std::string("Stream write error"));
    }
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    std::int64_t result = count;
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(std::min<std::int64_t>(count, 0xF000)));
    while (count > 0) {
        auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count, 0xF000));
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        count -= n;
    }
    return result;
}

std::int32_t TCustomMemoryStream::Read(void* buffer, std::int32_t count) {
    if (count <= 0 || m_position < 0 || m_position >= m_size) {
        return 0;
    }
    auto n = static_cast<std::int32_t>(std::min<std::int64_t>(m_size - m_position, count));
    std::memcpy(buffer, static_cast<std::uint8_t*>(m_memory) + m_position,
                static_cast<std::size_t>(n));
    m_position += n;
    return n;
}

std::int64_t TCustomMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    switch (origin) {
        case TSeekOrigin::soBeginning:
            m_position = offset;
            break;
        case TSeekOrigin::soCurrent:
            m_position += offset;
            break;
        case TSeekOrigin::soEnd:
            m_position = m_size + offset;
            break;
    }
    return m_position;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) {
    if (m_size > 0) {
        stream.WriteBuffer(m_memory, static_cast<std::int32_t>(m_size));
    }
}

void TCustomMemoryStream::SaveToFile(const std::string& fileName) {
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

std::int32_t TMemoryStream::Write(const void* buffer, std::int32_t count) {
    if (count <= 0 || m_position < 0) {
        return 0;
    }
    std::int64_t end = m_position + count;
    if (end > std::numeric_limits<std::int32_t>::max()) {
        throw EOutOfMemory();
    }
    if (end > GetSize()) {
        SetSize(end);
    }
    std::memcpy(m_bytes.data() + m_position, buffer, static_cast<std::size_t>(count));
    m_position = end;
    return count;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
    if (newSize < 0 || newSize > std::numeric_limits<std::int32_t>::max()) {
        throw EOutOfMemory();
    }
    try {
        m_bytes.resize(static_cast<std::size_t>(newSize));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    SetPointer(m_bytes.data(), newSize);
    if (m_position > newSize) {
        m_position = newSize;
    }
}

void TMemoryStream::Clear() {
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    SetPointer(nullptr, 0);
    m_position = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
    stream.SetPosition(0);
    std::int64_t size = stream.GetSize();
    SetSize(size);
    if (size > 0) {
        stream.ReadBuffer(m_bytes.data(), static_cast<std::int32_t>(size));
    }
    m_position = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead);
    LoadFromStream(file);
}

std::int32_t THandleStream::Read(void* buffer, std::int32_t count) {
    std::int32_t total = 0;
    while (total < count) {
        ssize_t n = ::read(m_fd, static_cast<std::uint8_t*>(buffer) + total,
                           static_cast<std::size_t>(count - total));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        total += static_cast<std::int32_t>(n);
    }
    return total;
}

std::int32_t THandleStream::Write(const void* buffer, std::int32_t count) {
    std::int32_t total = 0;
    while (total < count) {
        ssize_t n = ::write(m_fd, static_cast<const std::uint8_t*>(buffer) + total,
                            static_cast<std::size_t>(count - total));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            platform::SetLastErrorFromErrno();
            break;
        }
        total += static_cast<std::int32_t>(n);
    }
    return total;
}

std::int64_t THandleStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                 : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                    : SEEK_END;
    off_t result = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (result < 0) {
        platform::SetLastErrorFromErrno();
        return -1;
    }
    return result;
}

void THandleStream::SetSize(std::int64_t newSize) {
    if (::ftruncate(m_fd, static_cast<off_t>(newSize)) != 0) {
        platform::SetLastErrorFromErrno();
        RaiseLastOSError();
    }
    if (GetPosition() > newSize) {
        Seek(newSize, TSeekOrigin::soBeginning);
    }
}

namespace {

int OpenFile(const std::string& fileName, std::uint16_t mode) {
    if (mode == fmCreate) {
        int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            platform::SetLastErrorFromErrno();
            throw EFCreateError(FormatText("Cannot create file \"%s\"", fileName.c_str()));
        }
        return fd;
    }
    int flags = (mode & 3) == fmOpenWrite       ? O_WRONLY
                : (mode & 3) == fmOpenReadWrite ? O_RDWR
                                                : O_RDONLY;
    int fd = ::open(fileName.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        platform::SetLastErrorFromErrno();
        throw EFOpenError(FormatText("Cannot open file \"%s\"", fileName.c_str()));
    }
    return fd;
}

}  // namespace

TFileStream::TFileStream(const std::string& fileName, std::uint16_t mode)
    : THandleStream(OpenFile(fileName, mode)) {}

TFileStream::~TFileStream() {
    ::close(m_fd);
}

}  // namespace vcl
