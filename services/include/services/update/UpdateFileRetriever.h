// Fetches update descriptions, packages and signatures over HTTP into a folder: each saved
// under the file name of the last address it reached (after redirections), progress and
// results reported through events and notices.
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

struct TFileToRetrieve {
    std::string FileName;
    std::string Location;  // ends in a separator; empty: the base location
    std::int32_t Size = 0;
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
    void Retrieve();
    void Cancel();
    bool IsBusy() const;
    bool ErrorOccurred() const { return m_errorOccurred; }

private:
    void Notify(std::int32_t id, const std::vector<vcl::TObject*>& args);
    void FileDone(TUrlMoniker& moniker, HRESULT result);

    IOwnerThread& m_owner;
    std::unique_ptr<TUrlMonikerDownloader> m_downloader;
    bool m_busy = false;
    bool m_errorOccurred = false;
};

}  // namespace Services::Update
