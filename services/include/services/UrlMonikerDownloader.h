// Several HTTP transfers run as one batch: each on a thread of its own, with every event of
// every transfer handed to the owner on the owner's thread (the sending thread waits until the
// owner has handled it), the batch's start and end reported once each.
// Threading: create, Add, Start, CancelAll and destroy on the owner's thread; the owner thread
// must keep dispatching what its IOwnerThread receives while transfers run. A downloader is
// never destroyed from inside one of its own handlers (the transfer thread that called the
// handler waits for it, and the destructor waits for that thread): a new batch may be added and
// started from a handler, the end of a batch included.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/UrlMoniker.h"

namespace Services {

// The thread that owns a downloader: runs calls sent from other threads and waits pumping.
class IOwnerThread {
public:
    virtual ~IOwnerThread() = default;
    virtual bool IsOwnerThread() const = 0;
    // Runs fn on the owner thread and waits for it (called from another thread).
    virtual void Send(const std::function<void()>& fn) = 0;
    // Runs what other threads send until done() holds (on the owner thread).
    virtual void PumpUntil(const std::function<bool()>& done) = 0;
    // Wakes a PumpUntil to test its condition again (from any thread).
    virtual void Wake() = 0;
};

// Marks the monikers a downloader owns.
class TDownloaderOwnedUrlMoniker : public TUrlMoniker {};

// The one place where the downloader makes its monikers.
class TURLMonikerFactory {
public:
    using TMonikerClass = std::unique_ptr<TUrlMoniker> (*)();
    std::unique_ptr<TUrlMoniker> CreateMoniker(TMonikerClass monikerClass = nullptr);
};
TURLMonikerFactory& GetURLMonikerFactory();

class TUrlMonikerDownloader {
public:
    explicit TUrlMonikerDownloader(IOwnerThread& owner);
    // Cancels what runs, waits for it while dispatching, and frees every moniker.
    ~TUrlMonikerDownloader();

    // A new moniker of the downloader for url (blank: none set; invalid: EUMkInvalidURL);
    // the owner may set further properties before Start.
    TUrlMoniker& Add(const std::string& url);
    // Starts every pending moniker, in the order added.
    void Start();
    void CancelAll();
    bool HasRunningMonikers() const;
    std::size_t RunningCount() const;

    std::function<void(TUrlMonikerDownloader&)> OnBegin;
    std::function<void(TUrlMonikerDownloader&, TUrlMoniker&)> OnMonikerStart;
    std::function<void(TUrlMonikerDownloader&, TUrlMoniker&, std::uint32_t, std::uint32_t)>
        OnMonikerProgress;
    std::function<void(TUrlMonikerDownloader&, TUrlMoniker&, std::uint32_t statusCode,
                       const std::u16string& headers, bool& proceed)>
        OnMonikerHeaders;
    std::function<void(TUrlMonikerDownloader&, TUrlMoniker&, const std::string&)>
        OnMonikerContentTypeAvailable;
    std::function<void(TUrlMonikerDownloader&, TUrlMoniker&, const std::string& newUrl,
                       bool& follow)>
        OnMonikerRedirection;
    std::function<void(TUrlMonikerDownloader&, TUrlMoniker&, HRESULT result)> OnMonikerDone;
    std::function<void(TUrlMonikerDownloader&)> OnEnd;

    // Tests: runs on a transfer's thread after its last call into the owner and the
    // downloader, just before the thread ends (null: nothing).
    static void SetTransferThreadEndHookForTesting(std::function<void()> hook);

private:
    struct Entry;
    // Runs fn on the owner thread: at once there, else sent and waited for.
    void OnOwner(const std::function<void()>& fn);
    void Connect(TUrlMoniker& moniker);
    void StartMoniker(Entry& entry);
    void Done(TUrlMoniker& moniker, HRESULT result);

    IOwnerThread& m_owner;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Entry>> m_pending;  // owner thread only
    std::vector<std::unique_ptr<Entry>> m_running;  // guarded by m_mutex
    std::size_t m_active = 0;  // transfers not yet at their end; guarded by m_mutex
    // The transfer threads still running: a thread may still be leaving the owner's Send when
    // its transfer has ended, so the downloader (and the owner) must wait for it to be gone.
    struct TThreads {
        std::mutex mutex;
        std::condition_variable gone;
        std::size_t count = 0;  // guarded by mutex
    };
    std::shared_ptr<TThreads> m_threads = std::make_shared<TThreads>();
};

}  // namespace Services
