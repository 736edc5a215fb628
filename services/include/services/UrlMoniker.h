// The program's HTTP client: one request at a time (GET, POST, PUT or a custom verb) over
// libcurl, the response body collected in a stream, redirections limited and circles refused,
// an inactivity time-out, server and proxy credentials, and events for start, progress,
// headers, content type, redirections and the end.
// Threading: a moniker belongs to the thread that runs Execute; every handler runs on it.
// Cancel may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Com.h"
#include "vcl/Exception.h"
#include "vcl/Stream.h"

namespace Services {

using platform::HRESULT;

constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
using platform::E_INVALIDARG;
using platform::E_OUTOFMEMORY;
constexpr HRESULT INET_E_INVALID_URL = static_cast<HRESULT>(0x800C0002u);
constexpr HRESULT INET_E_CANNOT_CONNECT = static_cast<HRESULT>(0x800C0004u);
constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = static_cast<HRESULT>(0x800C0005u);
constexpr HRESULT INET_E_DATA_NOT_AVAILABLE = static_cast<HRESULT>(0x800C0007u);
constexpr HRESULT INET_E_DOWNLOAD_FAILURE = static_cast<HRESULT>(0x800C0008u);
constexpr HRESULT INET_E_CONNECTION_TIMEOUT = static_cast<HRESULT>(0x800C000Bu);
constexpr HRESULT INET_E_SECURITY_PROBLEM = static_cast<HRESULT>(0x800C000Eu);
constexpr HRESULT INET_E_RESULT_DISPATCHED = static_cast<HRESULT>(0x800C0200u);
constexpr HRESULT kTooManyRedirections = static_cast<HRESULT>(0x80040601u);
constexpr HRESULT kCircularRedirection = static_cast<HRESULT>(0x80040602u);
constexpr HRESULT kContentTooLarge = static_cast<HRESULT>(0x80040603u);

class EMonikerException : public vcl::ExceptionT<EMonikerException, vcl::Exception> {
public:
    static constexpr char kClassName[] = "EMonikerException";
    using ExceptionT::ExceptionT;
};
class EObjectMonikerException : public vcl::ExceptionT<EObjectMonikerException, EMonikerException> {
public:
    static constexpr char kClassName[] = "EObjectMonikerException";
    using ExceptionT::ExceptionT;
};
class EObjectMonikerAsyncCancelled
    : public vcl::ExceptionT<EObjectMonikerAsyncCancelled, EObjectMonikerException> {
public:
    static constexpr char kClassName[] = "EObjectMonikerAsyncCancelled";
    EObjectMonikerAsyncCancelled() : ExceptionT(std::string("TUrlMoniker: Cancelled")) {}
};
class EStreamMonikerException
    : public vcl::ExceptionT<EStreamMonikerException, EObjectMonikerException> {
public:
    static constexpr char kClassName[] = "EStreamMonikerException";
    using ExceptionT::ExceptionT;
};
class EUrlMonikerError : public vcl::ExceptionT<EUrlMonikerError, EStreamMonikerException> {
public:
    static constexpr char kClassName[] = "EUrlMonikerError";
    using ExceptionT::ExceptionT;
};
class EUMkInvalidURL : public vcl::ExceptionT<EUMkInvalidURL, EUrlMonikerError> {
public:
    static constexpr char kClassName[] = "EUMkInvalidURL";
    explicit EUMkInvalidURL(const std::string& url) : ExceptionT("The URL is invalid: " + url) {}
};
// Carries an HRESULT; the message names the class, "result" and the code as "$%.8x".
class EUrlMonikerCOMError : public vcl::ExceptionT<EUrlMonikerCOMError, EUrlMonikerError> {
public:
    static constexpr char kClassName[] = "EUrlMonikerCOMError";
    explicit EUrlMonikerCOMError(HRESULT result, std::string suffix = {})
        : ExceptionT(std::string()), m_result(result), m_suffix(std::move(suffix)) {}
    HRESULT GetResult() const { return m_result; }

protected:
    void OnClassNamed() override;

private:
    HRESULT m_result;
    std::string m_suffix;
};
class EUMkCreateMonikerFailed
    : public vcl::ExceptionT<EUMkCreateMonikerFailed, EUrlMonikerCOMError> {
public:
    static constexpr char kClassName[] = "EUMkCreateMonikerFailed";
    using ExceptionT::ExceptionT;
};
class EUMkBindFailed : public vcl::ExceptionT<EUMkBindFailed, EUrlMonikerCOMError> {
public:
    static constexpr char kClassName[] = "EUMkBindFailed";
    EUMkBindFailed(HRESULT result, std::int32_t statusCode)
        : ExceptionT(result, ", status code " + std::to_string(statusCode)),
          m_statusCode(statusCode) {}
    std::int32_t GetStatusCode() const { return m_statusCode; }

private:
    std::int32_t m_statusCode;
};
class EUMkCancelFailed : public vcl::ExceptionT<EUMkCancelFailed, EUrlMonikerCOMError> {
public:
    static constexpr char kClassName[] = "EUMkCancelFailed";
    using ExceptionT::ExceptionT;
};

enum class TUrlMonikerOperation { umGet, umPost, umPut, umCustom };

enum TUrlMonikerStopReason : std::int32_t {
    srNone = 0,
    srTimeout = 1,
    srTooManyRedirections = 2,
    srCircularRedirection = 3,
    srCancelled = 4,
    srTooLarge = 5,
};
HRESULT StopReasonToResult(TUrlMonikerStopReason reason);

// The lines joined with "&" (empty for an empty list).
std::string JoinVars(const std::vector<std::string>& vars);

// The abstract moniker family: capability queries, cancelling, and a result stream delivered
// synchronously or through a completion handler.
class TMoniker : public vcl::TObject {
public:
    std::function<void(TMoniker&, std::uint32_t current, std::uint32_t maximum)> OnAsyncProgress;

    virtual bool CanGetSynchronously() const { return true; }
    virtual bool CanCancel() const { return false; }
    virtual bool CanGetAsynchronously() const { return true; }
    virtual bool IsRunning() const { return false; }
    virtual void Cancel() {}

protected:
    void DoAsyncProgress(std::uint32_t current, std::uint32_t maximum);
};

class TObjectMoniker : public TMoniker {
public:
    // Receives either a new stream with the content or an error, and owns what it receives.
    std::function<void(TObjectMoniker&, std::unique_ptr<vcl::TStream>,
                       std::unique_ptr<vcl::Exception>)>
        OnAsyncComplete;

    // A new stream with the content; the caller owns it.
    virtual std::unique_ptr<vcl::TStream> GetStream() = 0;
    virtual void GetStreamAsync();

protected:
    void DoAsyncComplete(std::unique_ptr<vcl::TStream> stream,
                         std::unique_ptr<vcl::Exception> error);
};

class TStreamMoniker : public TObjectMoniker {};

class TUrlMoniker : public TStreamMoniker {
public:
    TUrlMoniker();
    ~TUrlMoniker() override;

    // Settings (the defaults are those of a new moniker).
    bool Asynchronous = false;
    bool AvoidReallocation = true;
    std::int32_t BufferSize = 4096;
    std::int32_t BufferIncrement = 65536;
    TUrlMonikerOperation Operation = TUrlMonikerOperation::umGet;
    std::string CustomOpVerb;
    std::vector<std::string> Vars;
    std::string VarsContentType;
    std::string PostDataContentType;
    std::string UserAgent;
    // Credentials are kept in memory for the transfer only and never stored with an owner.
    std::string Username;
    std::string Password;
    std::string ProxyUsername;
    std::string ProxyPassword;
    bool ProxyAuthenticationFallback = true;
    bool Refresh = true;
    bool NoCache = false;
    bool Silent = true;
    std::uint32_t Timeout = 0;  // milliseconds without activity; 0: none
    // The most content bytes taken (an announced length above it is refused before the body);
    // 0: no bound.
    std::int64_t MaxSize = 0;
    std::int32_t MaxRedirections = 100;
    std::int32_t MaxCircularRedirections = 2;

    // Events, all on the thread that runs Execute.
    std::function<void(TUrlMoniker&)> OnStart;
    std::function<void(TUrlMoniker&, std::uint32_t current, std::uint32_t maximum)> OnProgress;
    std::function<void(TUrlMoniker&, std::uint32_t statusCode, const std::u16string& headers,
                       bool& proceed)>
        OnHeaders;
    std::function<void(TUrlMoniker&, const std::string& contentType)> OnContentTypeAvailable;
    std::function<void(TUrlMoniker&, const std::string& newUrl, bool& follow)> OnRedirection;
    std::function<void(TUrlMoniker&, HRESULT result)> OnDone;

    const std::string& GetURL() const { return m_url; }
    // Refuses (EUMkInvalidURL, the URL unchanged) anything but an http, https or ftp URL.
    void SetURL(const std::string& url);
    static bool IsValidURL(const std::string& url);

    // The response body; a moniker makes an owned memory stream on first use. SetData takes a
    // stream it does not own (null allowed).
    vcl::TStream* GetData();
    void SetData(vcl::TStream* stream);
    vcl::TMemoryStream& PostData();

    std::int32_t GetStatusCode() const { return m_statusCode; }
    const std::string& GetContentType() const { return m_contentType; }
    const std::vector<std::string>& GetURLList() const { return m_urlList; }
    std::int32_t GetRedirectionCount() const { return m_redirectionCount; }
    HRESULT GetOperationResult() const { return m_operationResult; }
    bool GetRunning() const { return m_running; }

    // The moniker's settings through the component streaming of its published properties and
    // the binary property "PostDataStream". Credentials are never written; the binary
    // properties in which other writers kept them are read and dropped.
    void SaveToStream(vcl::TStream& stream);
    void LoadFromStream(vcl::TStream& stream);
    // Whether the credentials would be kept with an owner; kept for the stored form only, since
    // nothing here stores them.
    bool SaveUsernamePassword = true;
    bool SaveProxyUsernamePassword = false;

    // Runs a transfer with the current settings. A failed transfer raises EUMkBindFailed with
    // its result and the last status code; the body received so far stays in the data stream.
    void Execute();

    bool CanCancel() const override { return true; }
    bool IsRunning() const override { return m_running; }
    // Aborts a running transfer (from any thread); nothing when none runs.
    void Cancel() override;
    // Cancels the running transfer, or the next one when none runs yet (a thread that starts
    // transfers on other threads cannot know whether one has begun).
    void RequestCancel();
    std::unique_ptr<vcl::TStream> GetStream() override;
    void GetStreamAsync() override;

private:
    class Transfer;
    friend class Transfer;
    struct ExecuteSlots;

    void SetStopReason(TUrlMonikerStopReason reason);
    void Finish(HRESULT result, ExecuteSlots& slots);

    std::string m_url;
    vcl::TStream* m_data = nullptr;
    std::unique_ptr<vcl::TMemoryStream> m_ownedData;
    std::unique_ptr<vcl::TMemoryStream> m_postData;
    std::int32_t m_statusCode = 0;
    std::string m_contentType;
    std::vector<std::string> m_urlList;
    std::int32_t m_redirectionCount = 0;
    HRESULT m_operationResult = 0;
    std::atomic<bool> m_running{false};
    std::atomic<std::int32_t> m_stopReason{srNone};
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_cancelPending{false};
    std::int64_t m_received = 0;
    ExecuteSlots* m_slots = nullptr;  // the Execute running on the stack, if any
};

}  // namespace Services
