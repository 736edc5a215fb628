// Fetches update descriptions, packages and signatures over HTTP into a folder: each streamed
// into a private part file there and, once complete, renamed to the file name of the last
// address it reached (after redirections); progress and results reported through events and
// notices. A failed or refused download leaves no file behind and never replaces one.
// Threading: the owner thread only (the downloader hands its transfers' events to it).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/UrlMonikerDownloader.h"
#include "vcl/Object.h"

namespace Services::Update {

constexpr std::int32_t kNotifyFileStarts = 30001;
constexpr std::int32_t kNotifyFileSaved = 30002;
constexpr std::int32_t kNotifyDownloadProgress = 30003;
constexpr std::int32_t kNotifyFileFailed = 30004;
constexpr std::int32_t kNotifyDownloaderStarts = 30005;
constexpr std::int32_t kNotifyAllDone = 30006;
constexpr std::int32_t kNotifyAllDoneWithErrors = 30007;
constexpr std::int32_t kNotifyRedirected = 30012;

// The bounds of every download: a file is refused as soon as it passes its bound (or announces
// a longer content), and a server that sends nothing for the time-out is given up.
constexpr std::int64_t kMaxDescriptionSize = 16 * 1024 * 1024;
constexpr std::int64_t kMaxSignatureSize = 64 * 1024;
constexpr std::int64_t kMaxPackageSize = 1024LL * 1024 * 1024;   // where no size is given
constexpr std::uint32_t kDownloadInactivityTimeout = 60 * 1000;  // milliseconds

struct TFileToRetrieve {
    std::string FileName;
    std::string Location;  // ends in a separator; empty: the base location
    std::int32_t Size = 0;
    std::int64_t MaxSize = 0;  // bytes; 0: kMaxPackageSize
};

class TUpdateFileRetrieverHttp : public vcl::TObject {
public:
    explicit TUpdateFileRetrieverHttp(IOwnerThread& owner);
    ~TUpdateFileRetrieverHttp() override;

    std::string BaseLocation;
    std::string TargetFolder;
    std::vector<TFileToRetrieve> Files;
    std::function<void()> OnDone;
    // address, HTTP status as decimal text, kind (0 cancelled, 2 error)
    std::function<void(const std::string&, const std::string&, std::int32_t)> OnError;
    std::function<void(const std::string& oldAddress, const std::string& newAddress)> OnRedirect;

    TFileToRetrieve& AddFile();
    // Starts the batch. May be called from the retriever's own events (OnDone and the
    // notices of a batch's end): the downloader is kept for the next batch, never destroyed
    // under its own handler.
    void Retrieve();
    void Cancel();
    bool IsBusy() const;
    bool ErrorOccurred() const { return m_errorOccurred; }

    // Tests: the time-out without activity of every later download (0: the default).
    static void SetInactivityTimeoutForTesting(std::uint32_t milliseconds);

private:
    struct TPartFile;
    void Connect(TUrlMonikerDownloader& downloader);
    bool IsCurrent(const TUrlMonikerDownloader& downloader) const {
        return &downloader == m_downloader.get();
    }
    void Notify(std::int32_t id, const std::vector<vcl::TObject*>& args);
    void Failed(const std::string& address, std::int32_t status, std::int32_t kind);
    void FileDone(TUrlMoniker& moniker, HRESULT result, bool report);

    IOwnerThread& m_owner;
    std::unique_ptr<TUrlMonikerDownloader> m_downloader;
    // Downloaders of batches replaced while they still ran: cancelled, their events ignored,
    // freed with the retriever.
    std::vector<std::unique_ptr<TUrlMonikerDownloader>> m_retired;
    std::vector<std::unique_ptr<TPartFile>> m_parts;  // one per transfer not yet ended
    bool m_busy = false;
    bool m_errorOccurred = false;
};

}  // namespace Services::Update
