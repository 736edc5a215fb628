/*
 * Extracts preview content on one worker thread and hands each result to the UI thread. PostJob
 * fills a single pending slot, Run takes the job out of it, and RunJob extracts into a temporary
 * file and posts a delivery that calls the handler. One mutex guards the slot and the finished
 * count. Another guards the handler and newest job id, which sit in a shared block so that a
 * queued delivery can still read them after the thread object is gone.
 */
#include "search/PreviewThread.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "gui/Control.h"
#include "platform/ProgramFolders.h"
#include "search/BaseViewItem.h"

namespace search {

std::unique_ptr<TTempFileStream> TTempFileStream::Create(const std::string& folder,
                                                         const std::string& prefix) {
    // An empty folder would make name.back() undefined, and the path would end up in the root
    // directory.
    if (folder.empty()) {
        return nullptr;
    }
    std::string name = folder;
    if (name.back() != '/') {
        name += '/';
    }
    // mkostemp overwrites the six X in place, so name afterwards holds the real path, which the
    // destructor needs for unlink.
    name += prefix + "-XXXXXX";
    // mkstemp creates the file exclusively (O_EXCL, mode 0600): the name reserved is the file
    // opened.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return std::unique_ptr<TTempFileStream>(new TTempFileStream(fd, name));
}

TTempFileStream::~TTempFileStream() {
    ::close(m_fd);
    ::unlink(m_fileName.c_str());
}

TPreviewThread::TPreviewThread(TPoster poster, std::string tempFolder)
    : m_poster(std::move(poster)),
      m_tempFolder(std::move(tempFolder)),
      m_shared(std::make_shared<TShared>()) {
    // Started in the body, once the poster, folder and shared block that Run uses have been
    // initialised.
    m_thread = std::thread([this] { Run(); });
}

TPreviewThread::~TPreviewThread() {
    m_alive.reset();
    m_terminated.store(true);
    m_cancel.store(true);
    {
        // The worker tests its wait condition under this mutex. Taking it after setting
        // m_terminated means the worker either sees the flag or is already waiting when the notify
        // comes.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hasJob = false;
    }
    m_wake.notify_all();
    m_thread.join();
    // Deliveries still queued find no handler.
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->handler = nullptr;
    m_shared->newestId = 0;
}

std::uint64_t TPreviewThread::PostJob(std::shared_ptr<TViewItem> item,
                                      std::unique_ptr<TViewItemContentExtractor> extractor,
                                      IPreviewResultHandler* handler) {
    const std::uint64_t id = ++m_nextId;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        // Set before the job is queued: from here on, results of earlier jobs are stale and their
        // deliveries skip the handler.
        m_shared->newestId = id;
        m_shared->handler = handler;
    }
    // Declared outside the locked block, so a replaced item and extractor are destroyed after
    // m_mutex has been released.
    TJob replaced;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_hasJob) {
            replaced = std::move(m_pending);
            ++m_finished;  // a job replaced before it began is dropped
            m_finishedChanged.notify_all();
        }
        m_pending.id = id;
        m_pending.item = std::move(item);
        m_pending.extractor = std::move(extractor);
        m_hasJob = true;
    }
    m_wake.notify_one();
    return id;
}

void TPreviewThread::ClearHandler(IPreviewResultHandler* handler) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    // A handler that has already been superseded must not unhook its successor.
    if (m_shared->handler == handler) {
        m_shared->handler = nullptr;
    }
}

void TPreviewThread::Run() {
    for (;;) {
        TJob job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_busy.store(false);
            m_wake.wait(lock, [this] { return m_hasJob || m_terminated.load(); });
            if (m_terminated.load()) {
                return;
            }
            job = std::move(m_pending);
            m_pending = TJob();
            m_hasJob = false;
            m_busy.store(true);
            m_cancel.store(false);
        }
        RunJob(std::move(job));
    }
}

void TPreviewThread::RunJob(TJob job) {
    std::shared_ptr<TTempFileStream> stream;
    // Tries FilePreview00 to FilePreview98 and stops at the first file created. If none can be,
    // the job still ends in a delivery, with a failed status.
    for (int n = 0; n < 99 && !stream; ++n) {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "FilePreview%.2d", n);
        stream = TTempFileStream::Create(m_tempFolder, prefix);
    }
    TPreviewStatus status = kPreviewFailed;
    std::string mimeType = "text/html";
    if (stream && job.extractor) {
        // An exception leaving the thread function would end the process, so it becomes a failed
        // status.
        try {
            status =
                TViewItemContentExtractor::ExtractInto(*job.extractor, *stream, *this, mimeType);
        } catch (...) {
            status = kPreviewFailed;
        }
    }
    job.extractor.reset();
    // The delivery holds the item and the stream until it ran (or was dropped) on the UI thread.
    // Moved into the delivery, so that the last references go on the UI thread.
    m_poster([shared = m_shared, item = std::move(job.item), stream = std::move(stream), status,
              mimeType, id = job.id]() mutable {
        // The handler is copied under the lock but called outside it, so PreviewReady may itself
        // call PostJob or ClearHandler, which take the same mutex. If job 6 was posted while job 5
        // was extracting, delivery 5 sees newestId 6 and leaves this null.
        IPreviewResultHandler* handler = nullptr;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->newestId == id) {
                handler = shared->handler;
            }
        }
        if (handler != nullptr) {
            if (stream) {
                handler->PreviewReady(*stream, status, mimeType);
            } else {
                vcl::TMemoryStream empty;
                handler->PreviewReady(empty, kPreviewFailed, mimeType);
            }
        }
        stream.reset();
        item.reset();
    });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_finished;
    }
    m_finishedChanged.notify_all();
}

// Counts jobs whose delivery was posted, not those whose handler has run, plus the replaced ones.
// Three jobs posted with one replaced still reach 3. Returns false after 120 seconds.
bool TPreviewThread::WaitForFinishedJobs(std::uint64_t count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_finishedChanged.wait_for(lock, std::chrono::seconds(120),
                                      [&] { return m_finished.load() >= count; });
}

TPreviewThread& GetPreviewThread() {
    static std::mutex mutex;
    static std::unique_ptr<TPreviewThread> thread;
    std::lock_guard<std::mutex> lock(mutex);
    if (!thread) {
        thread = std::make_unique<TPreviewThread>(
            [](std::function<void()> fn) { gui::PostToUiThread(std::move(fn)); },
            platform::PrivateTempFolder());
    }
    return *thread;
}

}  // namespace search
