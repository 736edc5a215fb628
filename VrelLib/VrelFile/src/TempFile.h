// The temporary file behind a disk buffer: created exclusively (never through a link, never
// over an existing file), readable by its owner only, and removed from its folder as soon as it
// is created: it lives as long as the object holds it open.
// One object belongs to one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "VrelFile/CFile.h"

namespace VrelFile {

class TempFile : public CFileBase {
public:
    // Creates the file at `path`; null when something of that name exists (a link included);
    // raises the open errors of CFileBase (message OPEN_WRITE) on any other failure.
    static std::unique_ptr<TempFile> Create(const std::string& path);
    // Raises the open error for `path` with the thread's last error.
    [[noreturn]] static void Refuse(const std::string& path);
    ~TempFile() override;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    unsigned Write(const void* data, unsigned size, unsigned count) override;
    unsigned Read(void* data, unsigned size, unsigned count, bool exact) override;
    void Seek(unsigned offset) { m_position = offset; }
    unsigned Tell() const { return m_position; }
    // Cuts or extends the file to `size`; the position moves there.
    void SetSize(unsigned size);
    void Flush();

private:
    TempFile(const std::string& path, int fd) : CFileBase(path), m_fd(fd), m_position(0) {}

    int m_fd;
    unsigned m_position;
};

}  // namespace VrelFile
