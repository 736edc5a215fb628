#include "services/UrlMoniker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include "NetModule.h"
#include "vcl/StringCompare.h"

namespace Services {

namespace {

// Pre-sizing the body to the announced length stops here: a server's Content-Length is outside
// input and must not make the client allocate beyond what it really received.
constexpr std::int64_t kMaxPresize = 8 * 1024 * 1024;

// libcurl's functions, from the network module (loaded on the first call); null when the
// module cannot be loaded.
const Net::CurlApi* CurlOnce() {
    static const Net::CurlApi* api = [] {
        std::string error;
        const Net::Module* module = Net::LoadedModule(error);
        if (module == nullptr) {
            return static_cast<const Net::CurlApi*>(nullptr);
        }
        module->Curl().globalInit(CURL_GLOBAL_DEFAULT);
        return &module->Curl();
    }();
    return api;
}

// The scheme of a URL when it is one this client fetches.
bool HasFetchableScheme(const Net::CurlApi& curl, const std::string& url) {
    CURLU* handle = curl.url();
    if (handle == nullptr) {
        return false;
    }
    bool ok = false;
    if (curl.urlSet(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl.urlGet(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl.urlGet(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            const std::string s = vcl::AsciiLowerCase(scheme);
            ok = (s == "http" || s == "https" || s == "ftp") && host != nullptr && *host != 0;
        }
        curl.free(scheme);
        curl.free(host);
    }
    curl.urlCleanup(handle);
    return ok;
}

HRESULT CurlCodeToResult(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return platform::S_OK;
        case CURLE_ABORTED_BY_CALLBACK:
        case CURLE_WRITE_ERROR:
            return E_ABORT;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return INET_E_INVALID_URL;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return INET_E_RESOURCE_NOT_FOUND;
        case CURLE_COULDNT_CONNECT:
            return INET_E_CANNOT_CONNECT;
        case CURLE_OPERATION_TIMEDOUT:
            return INET_E_CONNECTION_TIMEOUT;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return INET_E_SECURITY_PROBLEM;
        case CURLE_OUT_OF_MEMORY:
            return E_OUTOFMEMORY;
        default:
            return INET_E_DOWNLOAD_FAILURE;
    }
}

template <typename Handler, typename... Args>
void CallSwallowing(const Handler& handler, Args&&... args) {
    if (!handler) {
        return;
    }
    try {
        handler(std::forward<Args>(args)...);
    } catch (const vcl::Exception&) {
    } catch (const std::exception&) {
    }
}

}  // namespace

void EUrlMonikerCOMError::OnClassNamed() {
    char code[16];
    std::snprintf(code, sizeof code, "$%.8x", static_cast<std::uint32_t>(m_result));
    SetMessage(std::string(ClassName()) + ": result " + code + m_suffix);
}

HRESULT StopReasonToResult(TUrlMonikerStopReason reason) {
    switch (reason) {
        case srTimeout:
            return INET_E_CONNECTION_TIMEOUT;
        case srTooManyRedirections:
            return kTooManyRedirections;
        case srCircularRedirection:
            return kCircularRedirection;
        case srTooLarge:
            return kContentTooLarge;
        case srNone:
        case srCancelled:
            break;
    }
    return E_ABORT;
}

std::string JoinVars(const std::vector<std::string>& vars) {
    std::string joined;
    for (std::size_t i = 0; i < vars.size(); ++i) {
        if (i != 0) {
            joined += '&';
        }
        joined += vars[i];
    }
    return joined;
}

void TMoniker::DoAsyncProgress(std::uint32_t current, std::uint32_t maximum) {
    CallSwallowing(OnAsyncProgress, *this, current, maximum);
}

void TObjectMoniker::GetStreamAsync() {
    std::unique_ptr<vcl::TStream> stream;
    try {
        stream = GetStream();
    } catch (const vcl::Exception& e) {
        DoAsyncComplete(nullptr, std::make_unique<vcl::Exception>(e.Message()));
        return;
    }
    DoAsyncComplete(std::move(stream), nullptr);
}

void TObjectMoniker::DoAsyncComplete(std::unique_ptr<vcl::TStream> stream,
                                     std::unique_ptr<vcl::Exception> error) {
    // A copy runs, since the handler may free the moniker and with it the handler itself.
    const auto complete = OnAsyncComplete;
    CallSwallowing(complete, *this, std::move(stream), std::move(error));
}

// The values an Execute reads after the transfer: the destructor deposits them here when a
// handler frees the moniker during its own transfer.
struct TUrlMoniker::ExecuteSlots {
    TUrlMoniker* self;
    TUrlMonikerStopReason stopReason = srNone;
    bool asynchronous = false;
    HRESULT operationResult = 0;
    std::int32_t statusCode = 0;
};

// One request and its redirections over one libcurl handle. Redirections are followed here,
// not by libcurl, so that their count, circles and the owner's decision apply, and so that a
// target of another scheme (file:, for one) is never fetched.
class TUrlMoniker::Transfer {
public:
    explicit Transfer(TUrlMoniker& owner) : m_owner(owner) {}

    // Runs to the end; the result of the binding.
    HRESULT Run(const std::string& firstUrl);

private:
    static std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static int OnXfer(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t, curl_off_t);

    HRESULT RunOne(const std::string& url, bool method, std::string& redirect, long& status);
    bool DecideRedirection(const std::string& target);
    void Touch() { m_lastActivity = std::chrono::steady_clock::now(); }
    bool Aborting();
    void Presize(std::int64_t announced);

    TUrlMoniker& m_owner;
    const Net::CurlApi* m_api = nullptr;
    CURL* m_curl = nullptr;
    std::u16string m_headers;
    std::string m_rawHeaders;
    bool m_redirecting = false;
    bool m_bodyStarted = false;
    bool m_headersRefused = false;
    bool m_writeFailed = false;
    bool m_haveCredentials = false;
    bool m_authTried = false;
    bool m_skipBody = false;
    std::chrono::steady_clock::time_point m_lastActivity;
};

bool TUrlMoniker::Transfer::Aborting() {
    if (m_owner.m_abort.load()) {
        return true;
    }
    if (m_owner.Timeout != 0 && std::chrono::steady_clock::now() - m_lastActivity >
                                    std::chrono::milliseconds(m_owner.Timeout)) {
        m_owner.SetStopReason(srTimeout);
        m_owner.m_abort = true;
        return true;
    }
    return false;
}

void TUrlMoniker::Transfer::Presize(std::int64_t announced) {
    vcl::TStream* data = m_owner.GetData();
    if (data == nullptr || !m_owner.AvoidReallocation || announced <= 0) {
        return;
    }
    const std::int64_t target = std::min(announced, kMaxPresize);
    if (data->GetSize() < target) {
        const std::int64_t position = data->GetPosition();
        data->SetSize(target);
        data->SetPosition(position);
    }
}

std::size_t TUrlMoniker::Transfer::OnHeaderLine(char* data, std::size_t size, std::size_t count,
                                                void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    t.Touch();
    std::string line(data, n);
    if (line.compare(0, 5, "HTTP/") == 0) {
        t.m_rawHeaders.clear();  // a new response (after 100 Continue or an authentication)
        t.m_skipBody = false;
    }
    t.m_rawHeaders += line;
    if (line != "\r\n" && line != "\n") {
        return n;
    }
    // The end of one response's headers.
    long status = 0;
    t.m_api->easyGetinfo(t.m_curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 300 && status < 400 &&
        vcl::AsciiLowerCase(t.m_rawHeaders).find("\nlocation:") != std::string::npos) {
        t.m_redirecting = true;  // the target is read once libcurl has ended this response
        return n;
    }
    if (status == 100) {
        return n;
    }
    if ((status == 401 || status == 407) && !t.m_authTried && t.m_haveCredentials) {
        // libcurl answers the challenge itself with the credentials: this response is not the
        // content, the next one is.
        t.m_authTried = true;
        t.m_skipBody = true;
        t.m_owner.m_statusCode = static_cast<std::int32_t>(status);
        return n;
    }
    TUrlMoniker& m = t.m_owner;
    m.m_statusCode = static_cast<std::int32_t>(status);
    bool proceed = true;
    if (m.OnHeaders) {
        std::u16string wide(t.m_rawHeaders.begin(), t.m_rawHeaders.end());
        try {
            m.OnHeaders(m, static_cast<std::uint32_t>(status), wide, proceed);
        } catch (const std::exception&) {
            proceed = false;
        }
    }
    if (!proceed) {
        t.m_headersRefused = true;
        return 0;  // ends the transfer with E_ABORT and no stop reason
    }
    char* contentType = nullptr;
    t.m_api->easyGetinfo(t.m_curl, CURLINFO_CONTENT_TYPE, &contentType);
    if (contentType != nullptr) {
        m.m_contentType = contentType;
        CallSwallowing(m.OnContentTypeAvailable, m, m.m_contentType);
    }
    curl_off_t length = -1;
    t.m_api->easyGetinfo(t.m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (m.MaxSize > 0 && length > m.MaxSize) {
        m.SetStopReason(srTooLarge);
        m.m_abort = true;
        return 0;
    }
    t.Presize(length);
    return n;
}

std::size_t TUrlMoniker::Transfer::OnBody(char* data, std::size_t size, std::size_t count,
                                          void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    if (t.m_redirecting || t.m_skipBody) {
        return n;  // the body of a redirection or of an answered challenge is not the content
    }
    if (t.Aborting()) {
        return 0;
    }
    TUrlMoniker& m = t.m_owner;
    if (m.MaxSize > 0 && m.m_received + static_cast<std::int64_t>(n) > m.MaxSize) {
        m.SetStopReason(srTooLarge);
        m.m_abort = true;
        return 0;
    }
    vcl::TStream* target = m.GetData();
    try {
        if (target != nullptr) {
            const std::int64_t position = target->GetPosition();
            if (m.AvoidReallocation &&
                target->GetSize() - position < static_cast<std::int64_t>(n)) {
                target->SetSize(position + std::max<std::int64_t>(static_cast<std::int64_t>(n),
                                                                  m.BufferIncrement));
                target->SetPosition(position);
            }
            target->WriteBuffer(data, static_cast<std::int32_t>(n));
        }
    } catch (const std::exception&) {
        t.m_writeFailed = true;
        return 0;
    }
    m.m_received += static_cast<std::int64_t>(n);
    t.Touch();
    return n;
}

int TUrlMoniker::Transfer::OnXfer(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t,
                                  curl_off_t) {
    auto& t = *static_cast<Transfer*>(self);
    if (t.Aborting()) {
        return 1;
    }
    if (!t.m_redirecting && (dlNow != 0 || dlTotal != 0)) {
        TUrlMoniker& m = t.m_owner;
        const auto current = static_cast<std::uint32_t>(std::min<curl_off_t>(dlNow, UINT32_MAX));
        const auto maximum = static_cast<std::uint32_t>(std::min<curl_off_t>(dlTotal, UINT32_MAX));
        if (m.Asynchronous) {
            m.DoAsyncProgress(current, maximum);
        }
        CallSwallowing(m.OnProgress, m, current, maximum);
    }
    return 0;
}

bool TUrlMoniker::Transfer::DecideRedirection(const std::string& target) {
    TUrlMoniker& m = m_owner;
    if (m.MaxRedirections != -1 && m.m_redirectionCount >= m.MaxRedirections) {
        m.SetStopReason(srTooManyRedirections);
        return false;
    }
    const auto seen = std::count(m.m_urlList.begin(), m.m_urlList.end(), target);
    if (m.MaxCircularRedirections != -1 && seen >= m.MaxCircularRedirections) {
        m.SetStopReason(srCircularRedirection);
        return false;
    }
    if (!HasFetchableScheme(*m_api, target)) {
        m.SetStopReason(srCancelled);
        return false;
    }
    bool follow = true;
    if (m.OnRedirection) {
        try {
            m.OnRedirection(m, target, follow);
        } catch (const std::exception&) {
            m.m_abort = true;  // refused, without a stop reason
            return false;
        }
    }
    if (!follow) {
        m.SetStopReason(srCancelled);
        return false;
    }
    ++m.m_redirectionCount;
    m.m_urlList.push_back(target);
    Touch();
    return true;
}

HRESULT TUrlMoniker::Transfer::RunOne(const std::string& url, bool withBody, std::string& redirect,
                                      long& status) {
    TUrlMoniker& m = m_owner;
    m_api->easyReset(m_curl);
    m_api->easySetopt(m_curl, CURLOPT_URL, url.c_str());
    m_api->easySetopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    m_api->easySetopt(m_curl, CURLOPT_FOLLOWLOCATION, 0L);
    m_api->easySetopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    m_api->easySetopt(m_curl, CURLOPT_HEADERFUNCTION, &Transfer::OnHeaderLine);
    m_api->easySetopt(m_curl, CURLOPT_HEADERDATA, this);
    m_api->easySetopt(m_curl, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    m_api->easySetopt(m_curl, CURLOPT_WRITEDATA, this);
    m_api->easySetopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    m_api->easySetopt(m_curl, CURLOPT_XFERINFOFUNCTION, &Transfer::OnXfer);
    m_api->easySetopt(m_curl, CURLOPT_XFERINFODATA, this);
    m_api->easySetopt(m_curl, CURLOPT_BUFFERSIZE,
                      static_cast<long>(std::clamp(m.BufferSize, 1024, 512 * 1024)));
    // Certificates are always checked (libcurl's default, kept explicit).
    m_api->easySetopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    m_api->easySetopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (m.Timeout != 0) {
        // Connecting counts as activity for at most the same time.
        m_api->easySetopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m.Timeout));
    }
    m_authTried = false;
    m_skipBody = false;
    m_haveCredentials = !m.Username.empty() || !m.Password.empty() || !m.ProxyUsername.empty() ||
                        !m.ProxyPassword.empty();
    if (!m.Username.empty() || !m.Password.empty()) {
        m_api->easySetopt(m_curl, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        m_api->easySetopt(m_curl, CURLOPT_USERNAME, m.Username.c_str());
        m_api->easySetopt(m_curl, CURLOPT_PASSWORD, m.Password.c_str());
    }
    if (!m.ProxyUsername.empty() || !m.ProxyPassword.empty()) {
        m_api->easySetopt(m_curl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
        m_api->easySetopt(m_curl, CURLOPT_PROXYUSERNAME, m.ProxyUsername.c_str());
        m_api->easySetopt(m_curl, CURLOPT_PROXYPASSWORD, m.ProxyPassword.c_str());
    } else if (m.ProxyAuthenticationFallback && (!m.Username.empty() || !m.Password.empty())) {
        m_api->easySetopt(m_curl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
        m_api->easySetopt(m_curl, CURLOPT_PROXYUSERNAME, m.Username.c_str());
        m_api->easySetopt(m_curl, CURLOPT_PROXYPASSWORD, m.Password.c_str());
    }

    curl_slist* headers = nullptr;
    if (!m.UserAgent.empty()) {
        headers = m_api->slistAppend(headers, ("User-Agent: " + m.UserAgent).c_str());
    }
    if (m.Refresh) {
        headers = m_api->slistAppend(headers, "Cache-Control: no-cache");
        headers = m_api->slistAppend(headers, "Pragma: no-cache");
    }
    std::string body;
    if (withBody) {
        std::string contentType;
        if (m.m_postData && m.m_postData->GetSize() > 0) {
            body.assign(static_cast<const char*>(m.m_postData->Memory()),
                        static_cast<std::size_t>(m.m_postData->GetSize()));
            contentType =
                m.PostDataContentType.empty() ? "multipart/form-data" : m.PostDataContentType;
        } else if (!m.Vars.empty()) {
            body = JoinVars(m.Vars);
            contentType =
                m.VarsContentType.empty() ? "application/x-www-form-urlencoded" : m.VarsContentType;
        }
        m_api->easySetopt(m_curl, CURLOPT_POST, 1L);
        m_api->easySetopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE,
                          static_cast<curl_off_t>(body.size()));
        m_api->easySetopt(m_curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
        if (!contentType.empty()) {
            headers = m_api->slistAppend(headers, ("Content-Type: " + contentType).c_str());
        }
        if (m.Operation == TUrlMonikerOperation::umPut) {
            m_api->easySetopt(m_curl, CURLOPT_CUSTOMREQUEST, "PUT");
        }
    }
    if (m.Operation == TUrlMonikerOperation::umCustom && !m.CustomOpVerb.empty()) {
        m_api->easySetopt(m_curl, CURLOPT_CUSTOMREQUEST, m.CustomOpVerb.c_str());
    }
    headers = m_api->slistAppend(headers, "Expect:");
    m_api->easySetopt(m_curl, CURLOPT_HTTPHEADER, headers);

    m_redirecting = false;
    m_rawHeaders.clear();
    const CURLcode code = m_api->easyPerform(m_curl);
    m_api->slistFreeAll(headers);
    m_api->easyGetinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    if (m_redirecting && code == CURLE_OK) {
        char* location = nullptr;
        m_api->easyGetinfo(m_curl, CURLINFO_REDIRECT_URL, &location);
        redirect = location != nullptr ? location : "";
    }
    if (m_headersRefused || m_owner.m_abort.load()) {
        return E_ABORT;
    }
    if (m_writeFailed) {
        return platform::E_FAIL;
    }
    return CurlCodeToResult(code);
}

HRESULT TUrlMoniker::Transfer::Run(const std::string& firstUrl) {
    m_api = CurlOnce();
    if (m_api == nullptr) {
        return INET_E_DOWNLOAD_FAILURE;
    }
    m_curl = m_api->easyInit();
    if (m_curl == nullptr) {
        return E_OUTOFMEMORY;
    }
    TUrlMoniker& m = m_owner;
    Touch();
    m.m_urlList.push_back(firstUrl);
    m.m_received = 0;
    HRESULT result = platform::S_OK;
    try {
        if (m.OnStart) {
            m.OnStart(m);
        }
    } catch (const std::exception&) {
        result = E_ABORT;
    }
    std::string url = firstUrl;
    bool withBody =
        m.Operation == TUrlMonikerOperation::umPost || m.Operation == TUrlMonikerOperation::umPut;
    while (result == platform::S_OK) {
        std::string redirect;
        long status = 0;
        result = RunOne(url, withBody, redirect, status);
        if (result != platform::S_OK || redirect.empty()) {
            break;
        }
        if (!DecideRedirection(redirect)) {
            result = E_ABORT;
            break;
        }
        // A redirection other than 307 and 308 turns the request into a GET, as browsers do.
        if (status != 307 && status != 308) {
            withBody = false;
        }
        url = redirect;
    }
    m_api->easyCleanup(m_curl);
    m_curl = nullptr;
    return result;
}

TUrlMoniker::TUrlMoniker() = default;

TUrlMoniker::~TUrlMoniker() {
    if (m_slots != nullptr) {
        m_slots->statusCode = m_statusCode;
        m_slots->operationResult = m_operationResult;
        m_slots->asynchronous = Asynchronous;
        m_slots->stopReason = static_cast<TUrlMonikerStopReason>(m_stopReason.load());
        m_slots->self = nullptr;
    }
}

bool TUrlMoniker::IsValidURL(const std::string& url) {
    const Net::CurlApi* curl = CurlOnce();
    return curl != nullptr && HasFetchableScheme(*curl, url);
}

void TUrlMoniker::SetURL(const std::string& url) {
    if (!IsValidURL(url)) {
        throw EUMkInvalidURL(url);
    }
    m_url = url;
}

vcl::TStream* TUrlMoniker::GetData() {
    if (m_data == nullptr && !m_ownedData) {
        m_ownedData = std::make_unique<vcl::TMemoryStream>();
        m_data = m_ownedData.get();
    }
    return m_data;
}

void TUrlMoniker::SetData(vcl::TStream* stream) {
    m_ownedData.reset();
    m_data = stream;
    if (stream == nullptr) {
        // Nothing to write into: a later GetData makes a new owned stream.
        m_data = nullptr;
    }
}

vcl::TMemoryStream& TUrlMoniker::PostData() {
    if (!m_postData) {
        m_postData = std::make_unique<vcl::TMemoryStream>();
    }
    return *m_postData;
}

void TUrlMoniker::SetStopReason(TUrlMonikerStopReason reason) {
    if (reason == srCancelled) {
        m_stopReason.exchange(reason);
        return;
    }
    std::int32_t expected = srNone;
    m_stopReason.compare_exchange_strong(expected, reason);
}

void TUrlMoniker::RequestCancel() {
    m_cancelPending = true;
    Cancel();
}

void TUrlMoniker::Cancel() {
    if (!m_running) {
        return;
    }
    SetStopReason(srCancelled);
    m_abort = true;
}

void TUrlMoniker::Execute() {
    ExecuteSlots slots{this};
    slots.asynchronous = Asynchronous;
    m_slots = &slots;
    if (vcl::TStream* data = GetData()) {
        data->SetSize(0);
        data->SetPosition(0);
    }
    m_statusCode = 0;
    m_contentType.clear();
    m_urlList.clear();
    m_redirectionCount = 0;
    m_stopReason = srNone;
    m_abort = false;
    m_running = true;
    if (m_cancelPending.exchange(false)) {
        // Cancelled from another thread before this transfer began.
        SetStopReason(srCancelled);
        m_abort = true;
    }

    std::string address = m_url;
    if (Operation == TUrlMonikerOperation::umGet && !Vars.empty()) {
        address += "?" + JoinVars(Vars);
    }
    HRESULT result;
    {
        Transfer transfer(*this);
        result = transfer.Run(address);
    }
    // The end of the binding: the surplus of pre-sizing goes, the result is mapped.
    if (slots.self != nullptr) {
        if (vcl::TStream* data = GetData(); data != nullptr && data->GetSize() > m_received) {
            const std::int64_t position = data->GetPosition();
            data->SetSize(m_received);
            data->SetPosition(std::min(position, m_received));
        }
        m_running = false;
        if (result == E_ABORT) {
            result = StopReasonToResult(static_cast<TUrlMonikerStopReason>(m_stopReason.load()));
        }
        if (platform::Succeeded(result) && m_statusCode != 0 &&
            (m_statusCode < 200 || m_statusCode >= 300)) {
            result = INET_E_DATA_NOT_AVAILABLE;
        }
        m_operationResult = result;
        Finish(result, slots);
    }
    // A handler of the end may have freed the moniker: from here on only the slots are read.
    if (slots.self != nullptr) {
        slots.operationResult = m_operationResult;
        slots.statusCode = m_statusCode;
        slots.asynchronous = Asynchronous;
        m_slots = nullptr;
    }
    if (!platform::Succeeded(slots.operationResult) && !slots.asynchronous) {
        throw EUMkBindFailed(slots.operationResult, slots.statusCode);
    }
}

void TUrlMoniker::Finish(HRESULT result, ExecuteSlots& slots) {
    if (Asynchronous && OnAsyncComplete) {
        if (platform::Succeeded(result)) {
            auto copy = std::make_unique<vcl::TMemoryStream>();
            if (vcl::TStream* data = GetData()) {
                const std::int64_t position = data->GetPosition();
                copy->CopyFrom(*data, 0);
                data->SetPosition(position);
                copy->SetPosition(0);
            }
            DoAsyncComplete(std::move(copy), nullptr);
        } else if (result == E_ABORT) {
            DoAsyncComplete(nullptr, std::make_unique<EObjectMonikerAsyncCancelled>());
        } else {
            DoAsyncComplete(nullptr, std::make_unique<EUMkBindFailed>(result, m_statusCode));
        }
    }
    if (slots.self == nullptr) {
        return;  // freed by the completion handler: nothing of this object may be touched
    }
    // A copy runs, since the handler may free the moniker and with it the handler itself.
    const auto done = OnDone;
    CallSwallowing(done, *this, result);
}

std::unique_ptr<vcl::TStream> TUrlMoniker::GetStream() {
    Asynchronous = false;
    auto stream = std::make_unique<vcl::TMemoryStream>();
    std::unique_ptr<vcl::TMemoryStream> previousOwned = std::move(m_ownedData);
    vcl::TStream* previous = m_data;
    m_data = stream.get();
    try {
        Execute();
    } catch (...) {
        m_data = previous;
        m_ownedData = std::move(previousOwned);
        throw;
    }
    m_data = previous;
    m_ownedData = std::move(previousOwned);
    stream->SetPosition(0);
    return stream;
}

void TUrlMoniker::GetStreamAsync() {
    Asynchronous = true;
    try {
        Execute();
    } catch (const EUMkBindFailed& e) {
        DoAsyncComplete(nullptr, std::make_unique<EUMkBindFailed>(e));
    }
}

}  // namespace Services
