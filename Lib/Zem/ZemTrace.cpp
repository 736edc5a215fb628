/*
 * Appends trace lines to a file that is opened only when the first line passes the level
 * threshold. Trace drops lines below the threshold, then takes the lock, lets EnsureOpen open the
 * file and write a header, and writes the line; failures there come back as 1 instead of an
 * exception. The file name, append flag and clock are read at opening, so a change made while a
 * file is open counts only after CloseFile and the next traced line. TTraceFile keeps an exclusive
 * lock on its file for as long as it lives.
 */
#include "Zem/ZemTrace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Zem/FileHelpers.h"
#include "platform/SystemError.h"

namespace Zem {

namespace {

// Names tried after the first when files are locked by other processes.
constexpr int kOpenAttempts = 100;

}  // namespace

EInOutError::EInOutError(std::uint32_t errorCode, const std::string& fileName)
    : ExceptionT(vcl::FormatText("I/O error %u on \"%s\"", errorCode, fileName.c_str())),
      m_errorCode(errorCode) {}

TTraceFile::TTraceFile(const std::string& fileName, bool append) : m_fileName(fileName) {
    // O_TRUNC is left out because the file may belong to another process until the lock is gained;
    // emptying waits for ftruncate below. O_NOFOLLOW makes the open fail if the last part of the
    // path is a symbolic link.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : 0);
    m_fd = ::open(fileName.c_str(), flags, 0600);
    if (m_fd < 0) {
        throw EInOutError(platform::SetLastErrorFromErrno(), fileName);
    }
    // LOCK_NB fails at once instead of waiting, so EnsureOpen can try another name.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // The code is saved before close, which may change errno. The close is needed here because
        // the destructor does not run when the constructor throws.
        const std::uint32_t code = platform::SetLastErrorFromErrno();
        ::close(m_fd);
        throw EInOutError(code, fileName);
    }
    if (!append && ::ftruncate(m_fd, 0) != 0) {
        const std::uint32_t code = platform::SetLastErrorFromErrno();
        ::close(m_fd);
        throw EInOutError(code, fileName);
    }
}

TTraceFile::~TTraceFile() {
    ::close(m_fd);
}

void TTraceFile::WriteLine(const std::string& text, bool flush) {
    const std::string line = text + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
        // A signal came before any byte was written, so the same write is repeated. A short write
        // moves done on instead: if 6 of 10 bytes went out, the next call sends the last 4.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            throw EInOutError(platform::SetLastErrorFromErrno(), m_fileName);
        }
        done += static_cast<std::size_t>(n);
    }
    if (flush) {
        ::fdatasync(m_fd);
    }
}

TZemTrace::TZemTrace() : m_clock(&NowLocal) {
    const char* value = std::getenv("TraceLevel");
    if (value != nullptr) {
        const std::string text = std::string(value).substr(0, 32);
        char* end = nullptr;
        // strtoll reports overflow through errno and does not reset it, so it is cleared first.
        // Text that is not wholly a 32-bit decimal number leaves the threshold unchanged.
        errno = 0;
        const long long level = std::strtoll(text.c_str(), &end, 10);
        if (!text.empty() && end != nullptr && *end == '\0' && errno == 0 && level >= INT32_MIN &&
            level <= INT32_MAX) {
            // Negative values wrap: -1 becomes 4294967295, which lets only that highest level
            // through.
            m_threshold = static_cast<std::uint32_t>(static_cast<std::int32_t>(level));
        }
    }
}

TZemTrace::~TZemTrace() {
    CloseFile();
}

std::string TZemTrace::GetFileName() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_fileName;
}

void TZemTrace::SetFileName(const std::string& fileName) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_fileName = fileName;
}

void TZemTrace::SetAppend(bool append) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_append = append;
}

// The clock is asked once per opening, for the header, and runs under the lock. As the mutex is
// recursive, it may call back into this object on the same thread.
void TZemTrace::SetClock(std::function<TDateTime()> clock) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_clock = std::move(clock);
}

void TZemTrace::EnsureOpen() {
    if (m_fileOpen) {
        return;
    }
    if (m_fileName.empty()) {
        // The temporary name is kept, so a later reopening uses the same file.
        m_fileName = MakeTempFileName("TRC");
        if (m_fileName.empty()) {
            throw EInOutError(platform::GetLastError(), "TRC");
        }
    }
    std::string name = m_fileName;
    for (int attempt = 0;; ++attempt) {
        try {
            m_file = std::make_unique<TTraceFile>(name, m_append);
            break;
        } catch (const EInOutError&) {
            // attempt counts from 0, so the 100th failure is passed on to the caller.
            if (attempt + 1 >= kOpenAttempts) {
                throw;
            }
            // Each new name is derived from the wanted name, not from the last one tried, and
            // m_fileName itself stays unchanged.
            name = GetUniqueFileName(m_fileName);
            if (name == m_fileName) {
                throw;  // not held by another process: another name would fail alike
            }
        }
    }
    const TDateTime now = m_clock();
    const std::string stamp = FormatDateTimeText(now);
    m_file->WriteLine("############################", true);
    // Relies on a stamp with ten characters of date, one separator and then the time; with fewer
    // than 11 characters, substr(11) would throw.
    m_file->WriteLine("# Date: " + stamp.substr(0, 10), true);
    m_file->WriteLine("# Time: " + stamp.substr(11), true);
    m_file->WriteLine(vcl::FormatText("# TraceLevel: %d", static_cast<int>(m_threshold)), true);
    m_file->WriteLine("############################", true);
    m_fileOpen = true;
}

std::int32_t TZemTrace::Trace(const std::string& message, std::uint32_t level) {
    // Checked before the lock, so dropped lines cost little; they return 0, just like written
    // ones. A threshold of 5 drops level 4 and writes level 5.
    if (level < m_threshold) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    try {
        EnsureOpen();
        m_file->WriteLine(message, true);
        return 0;
    } catch (...) {
        return 1;
    }
}

std::int32_t TZemTrace::TraceMarked(const std::string& message, std::uint32_t level) {
    return Trace("**** " + message, level);
}

void TZemTrace::CloseFile() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Destroying the file object closes the descriptor and so gives up the file lock. The next
    // traced line opens a file again and, without append, empties it.
    m_file.reset();
    m_fileOpen = false;
}

TZemTrace& GetZemTrace() {
    // Built on the first call, which is when TraceLevel is read; changing the variable later has
    // no effect on this object.
    static TZemTrace trace;
    return trace;
}

}  // namespace Zem
