// The bytes a media reader looks at: a source (memory or an open file) and a read cursor over
// it whose reads never go past the end. One object belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZemMedia {

// Random-access bytes of known size.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::int64_t Size() const = 0;
    // Copies up to count bytes from position (0 <= position <= Size()); returns the count copied.
    virtual std::size_t ReadAt(std::int64_t position, void* buffer, std::size_t count) const = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const void* data, std::size_t size)
        : m_data(static_cast<const std::uint8_t*>(data)), m_size(size) {}
    std::int64_t Size() const override { return static_cast<std::int64_t>(m_size); }
    std::size_t ReadAt(std::int64_t position, void* buffer, std::size_t count) const override;

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
};

// A file opened read-only; raises EZemFileInfoOpenFileError naming the file when it cannot.
class FileSource : public ByteSource {
public:
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::int64_t Size() const override { return m_size; }
    std::size_t ReadAt(std::int64_t position, void* buffer, std::size_t count) const override;

private:
    int m_fd = -1;
    std::int64_t m_size = 0;
};

// A cursor with the stream operations the readers use. The position may be set anywhere; a read
// at a negative position or at or past the end yields 0 bytes.
class MediaStream {
public:
    explicit MediaStream(const ByteSource& source) : m_source(source) {}
    std::int64_t Size() const { return m_source.Size(); }
    std::int64_t Position() const { return m_position; }
    void Seek(std::int64_t position) { m_position = position; }
    void Skip(std::int64_t count);
    std::size_t Read(void* buffer, std::size_t count);
    // Reads exactly count bytes or returns false (the position then stands after what was read).
    bool ReadExact(void* buffer, std::size_t count) { return Read(buffer, count) == count; }
    std::int64_t Remaining() const;

private:
    const ByteSource& m_source;
    std::int64_t m_position = 0;
};

// Big- and little-endian fields of a byte buffer.
inline std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}
inline std::uint16_t BigEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t LittleEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
           p[0];
}
inline std::uint16_t LittleEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[1] << 8) | p[0]);
}
inline std::uint64_t LittleEndian64(const std::uint8_t* p) {
    return (std::uint64_t{LittleEndian32(p + 4)} << 32) | LittleEndian32(p);
}
inline std::uint64_t BigEndian64(const std::uint8_t* p) {
    return (std::uint64_t{BigEndian32(p)} << 32) | BigEndian32(p + 4);
}

}  // namespace ZemMedia
