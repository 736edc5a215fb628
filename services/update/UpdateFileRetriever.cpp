#include "services/update/UpdateFileRetriever.h"

#include "Zem/FileHelpers.h"
#include "Zem/NotificationCtrl.h"
#include "platform/AtomicFile.h"
#include "services/update/SoftwareComponent.h"

namespace Services::Update {

namespace {

std::string LastAddress(TUrlMoniker& moniker) {
    const std::vector<std::string>& list = moniker.GetURLList();
    return list.empty() ? moniker.GetURL() : list.back();
}

}  // namespace

TUpdateFileRetrieverHttp::TUpdateFileRetrieverHttp(IOwnerThread& owner) : m_owner(owner) {}

TUpdateFileRetrieverHttp::~TUpdateFileRetrieverHttp() = default;

TFileToRetrieve& TUpdateFileRetrieverHttp::AddFile() {
    Files.emplace_back();
    return Files.back();
}

void TUpdateFileRetrieverHttp::Notify(std::int32_t id, const std::vector<vcl::TObject*>& args) {
    Zem::GetNotificationCtrl().Dispatch(id, this, args);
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
    // A downloader per batch: the finished one (and its monikers) goes now.
    m_downloader = std::make_unique<TUrlMonikerDownloader>(m_owner);
    m_downloader->OnBegin = [this](TUrlMonikerDownloader&) { Notify(kNotifyDownloaderStarts, {}); };
    m_downloader->OnMonikerStart = [this](TUrlMonikerDownloader&, TUrlMoniker& m) {
        Zem::TStringWrapper address(m.GetURL());
        Notify(kNotifyFileStarts, {&address});
    };
    m_downloader->OnMonikerProgress = [this](TUrlMonikerDownloader&, TUrlMoniker&,
                                             std::uint32_t current, std::uint32_t total) {
        if (total != 0) {
            Zem::TIntegerWrapper percent(
                static_cast<std::int32_t>(static_cast<std::uint64_t>(current) * 100 / total));
            Notify(kNotifyDownloadProgress, {&percent});
        }
    };
    m_downloader->OnMonikerRedirection = [this](TUrlMonikerDownloader&, TUrlMoniker& m,
                                                const std::string& newUrl, bool&) {
        if (OnRedirect) {
            OnRedirect(LastAddress(m), newUrl);
        }
        Notify(kNotifyRedirected, {});
    };
    m_downloader->OnMonikerDone = [this](TUrlMonikerDownloader&, TUrlMoniker& m, HRESULT result) {
        FileDone(m, result);
    };
    m_downloader->OnEnd = [this](TUrlMonikerDownloader&) {
        m_busy = false;
        if (OnDone) {
            OnDone();
        }
        if (m_errorOccurred) {
            Notify(kNotifyAllDoneWithErrors, {});
        }
        Notify(kNotifyAllDone, {});
    };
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
        try {
            m_downloader->Add(address);
            ++added;
        } catch (const vcl::Exception&) {
            // An address that is no URL fails like a download.
            m_errorOccurred = true;
            if (OnError) {
                OnError(address, "0", 2);
            }
            Zem::TStringWrapper wrapped(address);
            Zem::TIntegerWrapper code(0);
            Notify(kNotifyFileFailed, {&wrapped, &code});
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

void TUpdateFileRetrieverHttp::FileDone(TUrlMoniker& moniker, HRESULT result) {
    const std::string address = moniker.GetURL();
    const std::int32_t status = moniker.GetStatusCode();
    const bool failed = result < 0 || status >= 400;
    if (!failed) {
        std::string path, name, query;
        SplitUrl(LastAddress(moniker), path, name, query);
        vcl::TStream* data = moniker.GetData();
        std::string bytes;
        if (data != nullptr && data->GetSize() > 0) {
            bytes.resize(static_cast<std::size_t>(data->GetSize()));
            data->SetPosition(0);
            data->ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        }
        // A name from the server is a plain file name in the target folder, never a path.
        if (Zem::IsPlainComponent(name) &&
            platform::WriteFileAtomically(Zem::IncludeTrailingPathDelimiter(TargetFolder) + name,
                                          bytes, 0600)) {
            Zem::TStringWrapper wrapped(address);
            Notify(kNotifyFileSaved, {&wrapped});
            return;
        }
    }
    const std::int32_t kind = result == E_ABORT ? 0 : 2;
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

void TUpdateFileRetrieverHttp::Cancel() {
    if (m_downloader) {
        m_downloader->CancelAll();
    }
}

bool TUpdateFileRetrieverHttp::IsBusy() const {
    return m_busy || (m_downloader && m_downloader->HasRunningMonikers());
}

}  // namespace Services::Update
