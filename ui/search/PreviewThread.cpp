#include "PreviewThread.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "BaseViewItem.h"
#include "gui/Control.h"
#include "platform/ProgramFolders.h"

namespace search {

std::unique_ptr<TTempFileStream> TTempFileStream::Create(const std::string& folder,
                                                         const std::string& prefix) {
    if (folder.empty()) {
        return nullptr;
    }
    std::string name = folder;
    if (name.back() != '/') {
        name += '/';
    }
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
    ::unlink(fileName_.c_str());
}

TPreviewThread::TPreviewThread(TPoster poster, std::string tempFolder)
    : poster_(std::move(poster)),
      tempFolder_(std::move(tempFolder)),
      shared_(std::make_shared<TShared>()) {
    thread_ = std::thread([this] { Run(); });
}

TPreviewThread::~TPreviewThread() {
    alive_.reset();
    terminated_.store(true);
    cancel_.store(true);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hasJob_ = false;
    }
    wake_.notify_all();
    thread_.join();
    // Deliveries still queued find no handler.
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->handler = nullptr;
    shared_->newestId = 0;
}

std::uint64_t TPreviewThread::PostJob(std::shared_ptr<TViewItem> item,
                                      std::unique_ptr<TViewItemContentExtractor> extractor,
                                      IPreviewResultHandler* handler) {
    const std::uint64_t id = ++nextId_;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->newestId = id;
        shared_->handler = handler;
    }
    TJob replaced;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (hasJob_) {
            replaced = std::move(pending_);
            ++finished_;  // a job replaced before it began is dropped
            finishedChanged_.notify_all();
        }
        pending_.id = id;
        pending_.item = std::move(item);
        pending_.extractor = std::move(extractor);
        hasJob_ = true;
    }
    wake_.notify_one();
    return id;
}

void TPreviewThread::ClearHandler(IPreviewResultHandler* handler) {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    if (shared_->handler == handler) {
        shared_->handler = nullptr;
    }
}

void TPreviewThread::Run() {
    for (;;) {
        TJob job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            busy_.store(false);
            wake_.wait(lock, [this] { return hasJob_ || terminated_.load(); });
            if (terminated_.load()) {
                return;
            }
            job = std::move(pending_);
            pending_ = TJob();
            hasJob_ = false;
            busy_.store(true);
            cancel_.store(false);
        }
        RunJob(std::move(job));
    }
}

void TPreviewThread::RunJob(TJob job) {
    std::shared_ptr<TTempFileStream> stream;
    for (int n = 0; n < 99 && !stream; ++n) {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "FilePreview%.2d", n);
        stream = TTempFileStream::Create(tempFolder_, prefix);
    }
    TPreviewStatus status = kPreviewFailed;
    std::string mimeType = "text/html";
    if (stream && job.extractor) {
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
    poster_([shared = shared_, item = std::move(job.item), stream = std::move(stream), status,
             mimeType, id = job.id]() mutable {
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
        std::lock_guard<std::mutex> lock(mutex_);
        ++finished_;
    }
    finishedChanged_.notify_all();
}

bool TPreviewThread::WaitForFinishedJobs(std::uint64_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return finishedChanged_.wait_for(lock, std::chrono::seconds(120),
                                     [&] { return finished_.load() >= count; });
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
