// The one preview thread of the process: extracts the content of the newest preview job into a
// private temporary file off the UI thread, one job at a time, and delivers the result on the
// UI thread to the frame that posted the job.
//
// Jobs carry increasing ids; a result is delivered only when its job is still the newest and
// its frame still wants it (a frame that goes clears itself as the handler), so a cancelled
// job's content never shows under a later selection. A job holds its item and stream until its
// delivery ran or was dropped. Flags shared with the thread are atomics; the job slot is guarded
// by a mutex. Temporary files are created exclusively in the private temporary folder, and each
// is deleted when its stream is freed (the rest, should any remain, when the thread ends).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "search/ViewItemContentExtractor.h"
#include "vcl/Stream.h"

namespace search {

class TViewItem;

// The receiver of a finished job's result, on the UI thread.
class IPreviewResultHandler {
public:
    // The stream stands at its start and belongs to the job.
    virtual void PreviewReady(vcl::TStream& stream, TPreviewStatus status,
                              const std::string& mimeType) = 0;

protected:
    ~IPreviewResultHandler() = default;
};

// A stream on a temporary file of its own, deleted when the stream is freed.
class TTempFileStream : public vcl::THandleStream {
public:
    // A new file "<folder>/<prefix>-XXXXXX", created exclusively; null when it cannot be made.
    static std::unique_ptr<TTempFileStream> Create(const std::string& folder,
                                                   const std::string& prefix);
    ~TTempFileStream() override;
    const std::string& FileName() const { return m_fileName; }

private:
    TTempFileStream(int fd, std::string fileName)
        : THandleStream(fd), m_fileName(std::move(fileName)) {}
    std::string m_fileName;
};

class TPreviewThread : public IPreviewCancelCheck {
public:
    // Runs a delivery on the UI thread later (posted); tests pass their own queue.
    using TPoster = std::function<void(std::function<void()>)>;

    explicit TPreviewThread(TPoster poster, std::string tempFolder);
    TPreviewThread(const TPreviewThread&) = delete;
    TPreviewThread& operator=(const TPreviewThread&) = delete;
    // Stops the thread (cancelling a running job) and waits for it.
    ~TPreviewThread();

    // UI thread. Cancels the running job.
    void Cancel() { m_cancel.store(true); }
    // UI thread. The newest job: the extractor of the item (made by the caller on the UI thread)
    // runs on the thread; the result goes to the handler. The job's id.
    std::uint64_t PostJob(std::shared_ptr<TViewItem> item,
                          std::unique_ptr<TViewItemContentExtractor> extractor,
                          IPreviewResultHandler* handler);
    // UI thread. A handler that goes: no result is delivered to it any more.
    void ClearHandler(IPreviewResultHandler* handler);
    bool IsCancelled() const override { return m_cancel.load(); }
    // Expires when the thread object goes, so that a frame freed after it (at program end)
    // knows not to call it.
    std::weak_ptr<char> LifetimeToken() const { return m_alive; }
    bool Busy() const { return m_busy.load(); }
    // Jobs finished (extracted, or replaced before they began) so far, and a wait for a count
    // of them (false after two minutes), for tests.
    std::uint64_t FinishedJobs() const { return m_finished.load(); }
    bool WaitForFinishedJobs(std::uint64_t count);

private:
    struct TJob {
        std::uint64_t id = 0;
        std::shared_ptr<TViewItem> item;
        std::unique_ptr<TViewItemContentExtractor> extractor;
    };
    // What the deliveries posted to the UI thread share with the thread object.
    struct TShared {
        std::mutex mutex;
        std::uint64_t newestId = 0;                // guarded by mutex
        IPreviewResultHandler* handler = nullptr;  // UI thread only
    };
    void Run();
    void RunJob(TJob job);

    TPoster m_poster;
    std::string m_tempFolder;
    std::shared_ptr<TShared> m_shared;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finishedChanged;
    bool m_hasJob = false;       // guarded by m_mutex
    TJob m_pending;              // guarded by m_mutex
    std::uint64_t m_nextId = 0;  // UI thread
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_terminated{false};
    std::atomic<std::uint64_t> m_finished{0};
    std::shared_ptr<char> m_alive = std::make_shared<char>(0);
    std::thread m_thread;
};

// The process-wide preview thread over the UI thread's posting and the private temporary
// folder, made on first use.
TPreviewThread& GetPreviewThread();

}  // namespace search
