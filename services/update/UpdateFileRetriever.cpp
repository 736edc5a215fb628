#include "services/update/UpdateFileRetriever.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "Zem/FileHelpers.h"
#include "Zem/NotificationCtrl.h"
#include "services/update/SoftwareComponent.h"

namespace Services::Update {

namespace {

std::string LastAddress(TUrlMoniker& moniker) {
    const std::vector<std::string>& list = moniker.GetURLList();
    return list.empty() ? moniker.GetURL() : list.back();
}

std::uint32_t& TimeoutOverride() {
    static std::uint32_t timeout = 0;
    return timeout;
}

}  // namespace

// A transfer's content on its way to disk: a file of its own in the target folder, made with
// exclusive creation under a name no server chooses.
struct TUpdateFileRetrieverHttp::TPartFile {
    TUrlMoniker* Moniker = nullptr;
    std::string Path;
    int Fd = -1;
    std::unique_ptr<vcl::THandleStream> Stream;

    ~TPartFile() {
        Stream.reset();
        if (Fd >= 0) {
            ::close(Fd);
        }
        if (!Path.empty()) {
            ::unlink(Path.c_str());
        }
    }
    bool Create(const std::string& folder) {
        std::string pattern = Zem::IncludeTrailingPathDelimiter(folder) + ".download-XXXXXX";
        Fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (Fd < 0) {
            return false;
        }
        Path = pattern;
        Stream = std::make_unique<vcl::THandleStream>(Fd);
        return true;
    }
    // Moves the complete content to target (replacing a file there at once); false leaves
    // target as it was.
    bool CommitTo(const std::string& target) {
        Stream.reset();
        const bool written = ::fsync(Fd) == 0;
        ::close(Fd);
        Fd = -1;
        if (!written || ::rename(Path.c_str(), target.c_str()) != 0) {
            return false;
        }
        Path.clear();
        const std::size_t slash = target.rfind('/');
        const int folder =
            ::open(slash == std::string::npos ? "." : target.substr(0, slash + 1).c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        return true;
    }
};

void TUpdateFileRetrieverHttp::SetInactivityTimeoutForTesting(std::uint32_t milliseconds) {
    TimeoutOverride() = milliseconds;
}

TUpdateFileRetrieverHttp::TUpdateFileRetrieverHttp(IOwnerThread& owner) : m_owner(owner) {}

TUpdateFileRetrieverHttp::~TUpdateFileRetrieverHttp() {
    // The downloaders end their transfers first (their ends still reach the part files).
    m_downloader.reset();
    m_retired.clear();
    m_parts.clear();
}

TFileToRetrieve& TUpdateFileRetrieverHttp::AddFile() {
    Files.emplace_back();
    return Files.back();
}

void TUpdateFileRetrieverHttp::Notify(std::int32_t id, const std::vector<vcl::TObject*>& args) {
    Zem::GetNotificationCtrl().Dispatch(id, this, args);
}

void TUpdateFileRetrieverHttp::Connect(TUrlMonikerDownloader& downloader) {
    downloader.OnBegin = [this](TUrlMonikerDownloader& d) {
        if (IsCurrent(d)) {
            Notify(kNotifyDownloaderStarts, {});
        }
    };
    downloader.OnMonikerStart = [this](TUrlMonikerDownloader& d, TUrlMoniker& m) {
        if (IsCurrent(d)) {
            Zem::TStringWrapper address(m.GetURL());
            Notify(kNotifyFileStarts, {&address});
        }
    };
    downloader.OnMonikerProgress = [this](TUrlMonikerDownloader& d, TUrlMoniker&,
                                          std::uint32_t current, std::uint32_t total) {
        if (IsCurrent(d) && total != 0) {
            Zem::TIntegerWrapper percent(
                static_cast<std::int32_t>(static_cast<std::uint64_t>(current) * 100 / total));
            Notify(kNotifyDownloadProgress, {&percent});
        }
    };
    downloader.OnMonikerRedirection = [this](TUrlMonikerDownloader& d, TUrlMoniker& m,
                                             const std::string& newUrl, bool& follow) {
        if (!IsCurrent(d)) {
            follow = false;
            return;
        }
        if (OnRedirect) {
            OnRedirect(LastAddress(m), newUrl);
        }
        Notify(kNotifyRedirected, {});
    };
    downloader.OnMonikerDone = [this](TUrlMonikerDownloader& d, TUrlMoniker& m, HRESULT result) {
        FileDone(m, result, IsCurrent(d));
    };
    downloader.OnEnd = [this](TUrlMonikerDownloader& d) {
        if (!IsCurrent(d)) {
            return;
        }
        // Busy ends first: OnDone and the notices may start the next batch.
        m_busy = false;
        const bool errors = m_errorOccurred;
        if (OnDone) {
            OnDone();
        }
        if (errors) {
            Notify(kNotifyAllDoneWithErrors, {});
        }
        Notify(kNotifyAllDone, {});
    };
}

void TUpdateFileRetrieverHttp::Failed(const std::string& address, std::int32_t status,
                                      std::int32_t kind) {
    if (kind == 2) {
        m_errorOccurred = true;
    }
    if (OnError) {
        OnError(address, std::to_string(status), kind);
    }
    Zem::TStringWrapper wrapped(address);
    Zem::TIntegerWrapper code(status);
    Notify(kNotifyFileFailed, {&wrapped, &code});
}

void TUpdateFileRetrieverHttp::Retrieve() {
    m_busy = false;
    m_errorOccurred = false;
    if (Files.empty()) {
        if (OnDone) {
            OnDone();
        }
        Notify(kNotifyAllDone, {});
        return;
    }
    // Replaced batches whose transfers have all ended go now (nothing of theirs waits for this
    // thread any more).
    std::erase_if(m_retired, [](const auto& d) { return !d->HasRunningMonikers(); });
    if (m_downloader && m_downloader->HasRunningMonikers()) {
        // A batch still runs: it is cancelled and no longer this retriever's.
        m_downloader->CancelAll();
        m_retired.push_back(std::move(m_downloader));
    }
    if (!m_downloader) {
        m_downloader = std::make_unique<TUrlMonikerDownloader>(m_owner);
        Connect(*m_downloader);
    }
    const std::uint32_t timeout =
        TimeoutOverride() != 0 ? TimeoutOverride() : kDownloadInactivityTimeout;
    std::size_t added = 0;
    for (const TFileToRetrieve& file : Files) {
        std::string address;
        if (!file.Location.empty()) {
            address = file.Location + file.FileName;
        } else {
            address = BaseLocation;
            if (!address.empty() && address.back() != '\\' && address.back() != '/') {
                address += '\\';
            }
            address += file.FileName;
        }
        auto part = std::make_unique<TPartFile>();
        bool ok = false;
        if (part->Create(TargetFolder)) {
            try {
                TUrlMoniker& moniker = m_downloader->Add(address);
                moniker.Timeout = timeout;
                moniker.MaxSize = file.MaxSize > 0 ? file.MaxSize : kMaxPackageSize;
                moniker.AvoidReallocation = false;
                moniker.SetData(part->Stream.get());
                part->Moniker = &moniker;
                m_parts.push_back(std::move(part));
                ok = true;
            } catch (const vcl::Exception&) {
            }
        }
        if (ok) {
            ++added;
        } else {
            // An address that is no URL, or no room for its content, fails like a download.
            Failed(address, 0, 2);
        }
    }
    if (added == 0) {
        // Nothing to download: the run ends now, as a failed one.
        if (OnDone) {
            OnDone();
        }
        Notify(kNotifyAllDoneWithErrors, {});
        Notify(kNotifyAllDone, {});
        return;
    }
    m_busy = true;
    m_downloader->Start();
}

void TUpdateFileRetrieverHttp::FileDone(TUrlMoniker& moniker, HRESULT result, bool report) {
    std::unique_ptr<TPartFile> part;
    const auto it = std::find_if(m_parts.begin(), m_parts.end(),
                                 [&](const auto& p) { return p->Moniker == &moniker; });
    if (it != m_parts.end()) {
        part = std::move(*it);
        m_parts.erase(it);
    }
    moniker.SetData(nullptr);
    if (!report) {
        return;  // a cancelled batch: its part file goes with part
    }
    const std::string address = moniker.GetURL();
    const std::int32_t status = moniker.GetStatusCode();
    const bool failed = result < 0 || status >= 400 || part == nullptr;
    if (!failed) {
        std::string path, name, query;
        SplitUrl(LastAddress(moniker), path, name, query);
        // A name from the server is a plain file name in the target folder, never a path.
        if (Zem::IsPlainComponent(name) &&
            part->CommitTo(Zem::IncludeTrailingPathDelimiter(TargetFolder) + name)) {
            Zem::TStringWrapper wrapped(address);
            Notify(kNotifyFileSaved, {&wrapped});
            return;
        }
    }
    Failed(address, status, result == E_ABORT ? 0 : 2);
}

void TUpdateFileRetrieverHttp::Cancel() {
    if (m_downloader) {
        m_downloader->CancelAll();
    }
}

bool TUpdateFileRetrieverHttp::IsBusy() const {
    return m_busy || (m_downloader && m_downloader->HasRunningMonikers());
}

}  // namespace Services::Update
