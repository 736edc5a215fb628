// A byte-stream buffer for data that may outgrow memory: the bytes live in a temporary file,
// created on first need and removed when the buffer closes it, with one memory window that
// caches the region of the last access. A buffer belongs to one thread at a time; only the
// process-wide counter of temporary names is shared, and it is atomic.
#pragma once

#include <memory>
#include <string>

#include "VrelBase/BinaryStreamBuf.h"
#include "VrelFile/MemoryBuffer.h"

namespace VrelFile {

class TempFile;

class DiskBuffer : public Vrel::BinaryStreamBuf {
public:
    static const std::string DEFAULT_NAME_TEMPLATE;  // "VrelDiskBuffer-"
    static const std::string DEFAULT_NAME_EXT;       // "tmp"

    // An empty folder means the program's private temporary folder. Nothing is created on
    // disk here; a window of 0 bytes sends every access to the file.
    DiskBuffer(const std::string& folder, unsigned blockSize, unsigned memoryBufferSize);
    ~DiskBuffer() override;

    unsigned MemoryBufferSize() const { return m_memoryBufferSize; }
    // The folder given to the constructor, not the temporary file's name.
    const std::string& Path() const { return m_folder; }

protected:
    unsigned vPut(const void* data, unsigned size) override;
    unsigned vTellP() const override { return m_putPosition; }
    unsigned vSeekP(unsigned offset, Origin origin, Direction direction) override;
    unsigned vGet(void* data, unsigned size) override;
    unsigned vTellG() const override { return m_getPosition; }
    unsigned vSeekG(unsigned offset, Origin origin, Direction direction) override;
    void vFlush() override;
    void vClear() override;
    void vClearMemory() override;
    void vClearEnd() override;
    unsigned vSize() const override { return m_size; }
    bool vEndOfFile() const override { return m_getPosition == m_size; }

private:
    // folder + "/" + template + pid + "-" + next counter value [+ "." + extension].
    static std::string GetTempFileNameA(const std::string& folder, const std::string& nameTemplate,
                                        const std::string& extension);

    void OpenAndSeek(unsigned offset);
    unsigned WriteBlock(unsigned offset, const unsigned char* data, unsigned size);
    unsigned WriteFromWindow(unsigned offset, unsigned size);
    unsigned ReadBlock(unsigned offset, unsigned char* data, unsigned size);
    unsigned ReadIntoWindow(unsigned offset, unsigned size);
    void EnsureOffsetInCache(unsigned offset);
    void SeekFile(unsigned offset);

    MemoryBuffer m_window;
    unsigned m_windowStart;
    unsigned m_memoryBufferSize;
    bool m_dirty;
    std::string m_folder;
    std::unique_ptr<TempFile> m_file;
    unsigned m_filePosition;
    unsigned m_getPosition;
    unsigned m_putPosition;
    unsigned m_size;
};

}  // namespace VrelFile
