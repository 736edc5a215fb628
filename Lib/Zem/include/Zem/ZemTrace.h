// The trace writer: a plain text file opened on the first message, with a five-line header,
// and one flushed line per message whose level reaches the threshold that the environment
// variable "TraceLevel" sets (unset: every line is written). The daily log writes through it.
// Thread-safe: every write, open and close holds the trace's lock, so lines never interleave.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Zem/DateTimeHelpers.h"
#include "vcl/Exception.h"

namespace Zem {

class EInOutError : public vcl::ExceptionT<EInOutError, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EInOutError";
    EInOutError(std::uint32_t errorCode, const std::string& fileName);
    std::uint32_t ErrorCode() const { return m_errorCode; }

private:
    std::uint32_t m_errorCode;
};

// A text file open for writing; the writer holds an exclusive lock on it, so that a second
// process that finds it locked writes elsewhere.
class TTraceFile {
public:
    // Appends when asked and the file exists, else creates (truncates) it; EInOutError when it
    // cannot be opened or another process holds it.
    TTraceFile(const std::string& fileName, bool append);
    ~TTraceFile();
    TTraceFile(const TTraceFile&) = delete;
    TTraceFile& operator=(const TTraceFile&) = delete;

    const std::string& FileName() const { return m_fileName; }
    // The text and a line break, written through to the file.
    void WriteLine(const std::string& text, bool flush);

private:
    int m_fd;
    std::string m_fileName;
};

class TZemTrace {
public:
    // Reads "TraceLevel" (at most 32 characters): its integer value, 0 when missing or no number.
    TZemTrace();
    ~TZemTrace();

    // Writes when level is at least the threshold: 0, or 1 when writing failed (swallowed).
    std::int32_t Trace(const std::string& message, std::uint32_t level);
    std::int32_t TraceMarked(const std::string& message, std::uint32_t level);
    void CloseFile();
    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }

    std::uint32_t Threshold() const { return m_threshold; }
    std::string GetFileName();
    // The next open uses this file.
    void SetFileName(const std::string& fileName);
    void SetAppend(bool append);
    // The clock of the header (local time); the system's by default.
    void SetClock(std::function<TDateTime()> clock);

private:
    void EnsureOpen();

    std::unique_ptr<TTraceFile> m_file;
    std::recursive_mutex m_lock;
    std::uint32_t m_threshold = 0;
    bool m_fileOpen = false;
    std::string m_fileName;
    bool m_append = true;
    std::function<TDateTime()> m_clock;
};

TZemTrace& GetZemTrace();

}  // namespace Zem
