#include "services/UrlMonikerDownloader.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace Services {

namespace {

template <typename Handler, typename... Args>
void CallOwner(const Handler& handler, Args&&... args) {
    if (!handler) {
        return;
    }
    try {
        handler(std::forward<Args>(args)...);
    } catch (const std::exception&) {
    }
}

std::function<void()>& TransferThreadEndHook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void TUrlMonikerDownloader::SetTransferThreadEndHookForTesting(std::function<void()> hook) {
    TransferThreadEndHook() = std::move(hook);
}

std::unique_ptr<TUrlMoniker> TURLMonikerFactory::CreateMoniker(TMonikerClass monikerClass) {
    return monikerClass != nullptr ? monikerClass() : std::make_unique<TUrlMoniker>();
}

TURLMonikerFactory& GetURLMonikerFactory() {
    static TURLMonikerFactory factory;
    return factory;
}

struct TUrlMonikerDownloader::Entry {
    std::unique_ptr<TUrlMoniker> moniker;
    // Shared with the transfer's thread, which may outlive the entry by a few instructions.
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

TUrlMonikerDownloader::TUrlMonikerDownloader(IOwnerThread& owner) : m_owner(owner) {}

TUrlMonikerDownloader::~TUrlMonikerDownloader() {
    CancelAll();
    // Transfers not yet at their end still use their monikers: wait for them, dispatching what
    // their threads send meanwhile.
    m_owner.PumpUntil([this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_active == 0;
    });
    {
        // Every transfer has ended, so no thread calls into the owner any more; some may still
        // be on their way out of its Send.
        std::unique_lock<std::mutex> lock(m_threads->mutex);
        m_threads->gone.wait(lock, [this] { return m_threads->count == 0; });
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running.clear();
    m_pending.clear();
}

void TUrlMonikerDownloader::OnOwner(const std::function<void()>& fn) {
    if (m_owner.IsOwnerThread()) {
        fn();
    } else {
        m_owner.Send(fn);
    }
}

void TUrlMonikerDownloader::Connect(TUrlMoniker& moniker) {
    moniker.OnStart = [this](TUrlMoniker& m) {
        OnOwner([&] { CallOwner(OnMonikerStart, *this, m); });
    };
    moniker.OnProgress = [this](TUrlMoniker& m, std::uint32_t current, std::uint32_t maximum) {
        OnOwner([&] { CallOwner(OnMonikerProgress, *this, m, current, maximum); });
    };
    moniker.OnHeaders = [this](TUrlMoniker& m, std::uint32_t code, const std::u16string& headers,
                               bool& proceed) {
        OnOwner([&] {
            if (!OnMonikerHeaders) {
                return;
            }
            try {
                OnMonikerHeaders(*this, m, code, headers, proceed);
            } catch (const std::exception&) {
                proceed = false;
            }
        });
    };
    moniker.OnContentTypeAvailable = [this](TUrlMoniker& m, const std::string& type) {
        OnOwner([&] { CallOwner(OnMonikerContentTypeAvailable, *this, m, type); });
    };
    moniker.OnRedirection = [this](TUrlMoniker& m, const std::string& url, bool& follow) {
        OnOwner([&] {
            if (!OnMonikerRedirection) {
                return;
            }
            try {
                OnMonikerRedirection(*this, m, url, follow);
            } catch (const std::exception&) {
                follow = false;
            }
        });
    };
    moniker.OnDone = [this](TUrlMoniker& m, HRESULT result) { OnOwner([&] { Done(m, result); }); };
}

TUrlMoniker& TUrlMonikerDownloader::Add(const std::string& url) {
    auto entry = std::make_unique<Entry>();
    std::unique_ptr<TUrlMoniker> moniker = GetURLMonikerFactory().CreateMoniker(
        [] { return std::unique_ptr<TUrlMoniker>(new TDownloaderOwnedUrlMoniker()); });
    moniker->Asynchronous = true;
    if (url.find_first_not_of(" \t") != std::string::npos) {
        moniker->SetURL(url);  // an invalid address raises; the moniker goes with entry
    }
    Connect(*moniker);
    entry->moniker = std::move(moniker);
    TUrlMoniker& added = *entry->moniker;
    m_pending.push_back(std::move(entry));
    return added;
}

void TUrlMonikerDownloader::Start() {
    std::vector<Entry*> started;
    bool begins;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        begins = m_running.empty();
    }
    // Outside the lock: the handler may ask the downloader about itself.
    if (begins) {
        CallOwner(OnBegin, *this);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& entry : m_pending) {
            started.push_back(entry.get());
            m_running.push_back(std::move(entry));
        }
        m_pending.clear();
        m_active += started.size();
    }
    for (Entry* entry : started) {
        StartMoniker(*entry);
    }
}

void TUrlMonikerDownloader::StartMoniker(Entry& entry) {
    TUrlMoniker* moniker = entry.moniker.get();
    // The transfer runs on a thread of its own; its end (Done, on the owner thread) is the last
    // moment it touches the downloader, and the moniker may be freed there. A transfer that
    // ends without reporting (cancelled before it began, or an error before its end) is
    // reported here, so that the batch always ends.
    {
        std::lock_guard<std::mutex> lock(m_threads->mutex);
        ++m_threads->count;
    }
    std::thread([this, moniker, ended = entry.ended, cancelled = entry.cancelled,
                 threads = m_threads] {
        if (!cancelled->load()) {
            try {
                moniker->Execute();
            } catch (const std::exception&) {
            }
        }
        if (!ended->load()) {
            OnOwner([&] {
                if (!ended->load()) {
                    Done(*moniker, cancelled->load() ? E_ABORT : platform::E_FAIL);
                }
            });
        }
        if (const std::function<void()>& hook = TransferThreadEndHook()) {
            hook();
        }
        // The last touch: the state is shared, so it outlives the downloader.
        std::lock_guard<std::mutex> lock(threads->mutex);
        --threads->count;
        threads->gone.notify_all();
    }).detach();
}

void TUrlMonikerDownloader::Done(TUrlMoniker& moniker, HRESULT result) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_running.begin(), m_running.end(),
                                     [&](const auto& e) { return e->moniker.get() == &moniker; });
        if (it == m_running.end() || (*it)->ended->exchange(true)) {
            return;  // reported already
        }
    }
    CallOwner(OnMonikerDone, *this, moniker, result);
    std::size_t left;
    std::unique_ptr<Entry> finished;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(m_running.begin(), m_running.end(),
                                     [&](const auto& e) { return e->moniker.get() == &moniker; });
        if (it != m_running.end()) {
            finished = std::move(*it);
            m_running.erase(it);
        }
        --m_active;
        left = m_running.size();
    }
    finished.reset();  // frees the moniker from inside its own end, which it allows
    m_owner.Wake();
    if (left == 0) {
        CallOwner(OnEnd, *this);
    }
}

void TUrlMonikerDownloader::CancelAll() {
    std::vector<TUrlMoniker*> running;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_running) {
            entry->cancelled->store(true);
            running.push_back(entry->moniker.get());
        }
    }
    for (TUrlMoniker* moniker : running) {
        moniker->RequestCancel();
    }
}

bool TUrlMonikerDownloader::HasRunningMonikers() const {
    return RunningCount() != 0;
}

std::size_t TUrlMonikerDownloader::RunningCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running.size();
}

}  // namespace Services
