// The run-time library's streams: TStream with exact ReadBuffer/WriteBuffer, the memory stream,
// and the file stream over a POSIX file descriptor.
// Not thread-safe: a stream belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/Object.h"

namespace vcl {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
public:
    // Reads or writes up to count bytes; returns the number moved (0 for count <= 0).
    virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
    virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    virtual std::int64_t GetSize();
    virtual void SetSize(std::int64_t newSize);
    std::int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

    // Exactly count bytes, or EReadError "Stream read error" / EWriteError "Stream write error".
    void ReadBuffer(void* buffer, std::int32_t count);
    void WriteBuffer(const void* buffer, std::int32_t count);
    // Copies count bytes from source (count 0: all of source from its start); returns count.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

class TCustomMemoryStream : public TStream {
public:
    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t GetSize() override { return m_size; }
    void* Memory() const { return m_memory; }
    void SaveToStream(TStream& stream);
    void SaveToFile(const std::string& fileName);

protected:
    void SetPointer(void* memory, std::int64_t size) {
        m_memory = memory;
        m_size = size;
    }
    std::int64_t m_position = 0;

private:
    void* m_memory = nullptr;
    std::int64_t m_size = 0;
};

class TMemoryStream : public TCustomMemoryStream {
public:
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    void SetSize(std::int64_t newSize) override;
    void Clear();
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::string& fileName);

private:
    std::vector<std::uint8_t> m_bytes;
};

// File open modes: one access mode, optionally ORed with fmCreate semantics by the constructor.
constexpr std::uint16_t fmCreate = 0xFF00;
constexpr std::uint16_t fmOpenRead = 0x0000;
constexpr std::uint16_t fmOpenWrite = 0x0001;
constexpr std::uint16_t fmOpenReadWrite = 0x0002;

class THandleStream : public TStream {
public:
    explicit THandleStream(int fd) : m_fd(fd) {}
    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t newSize) override;
    int Handle() const { return m_fd; }

protected:
    int m_fd;
};

class TFileStream : public THandleStream {
public:
    // fmCreate creates or truncates the file; the other modes open an existing one. Failure
    // raises EFCreateError "Cannot create file \"%s\"" or EFOpenError "Cannot open file \"%s\"".
    TFileStream(const std::string& fileName, std::uint16_t mode);
    ~TFileStream() override;
};

}  // namespace vcl
