// The stored form of a moniker's settings: its published properties, as the component streaming
// writes them (defaults are not written), and the body to post.
#include <sstream>

#include "Zem/ClassRepository.h"
#include "services/UrlMoniker.h"
#include "vcl/Filer.h"
#include "vcl/Persistent.h"

namespace Services {

namespace {

const vcl::TEnumInfo kOperations{{"umGet", "umPost", "umPut", "umCustom"}};

// The names under which credentials were kept by other writers of this form.
constexpr const char* kCredentialProperties[] = {"HttpExtraInfo", "ProtocolExtraInfo",
                                                 "HttpExtraFlags", "ProtocolExtraFlags"};

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

class TUrlMonikerProperties : public vcl::TPersistent {
public:
    explicit TUrlMonikerProperties(TUrlMoniker& moniker) : m(moniker) {}
    static vcl::TClass StaticClass();
    vcl::TClass ClassType() const override { return StaticClass(); }

    bool GetAsynchronous() const { return m.Asynchronous; }
    void SetAsynchronous(bool v) { m.Asynchronous = v; }
    std::string GetURL() const { return m.GetURL(); }
    void SetURL(const std::string& v) {
        if (!v.empty()) {
            m.SetURL(v);
        }
    }
    bool GetAvoidReallocation() const { return m.AvoidReallocation; }
    void SetAvoidReallocation(bool v) { m.AvoidReallocation = v; }
    std::int32_t GetBufferSize() const { return m.BufferSize; }
    void SetBufferSize(std::int32_t v) { m.BufferSize = v; }
    std::int32_t GetBufferIncrement() const { return m.BufferIncrement; }
    void SetBufferIncrement(std::int32_t v) { m.BufferIncrement = v; }
    TUrlMonikerOperation GetOperation() const { return m.Operation; }
    void SetOperation(TUrlMonikerOperation v) { m.Operation = v; }
    std::string GetCustomOpVerb() const { return m.CustomOpVerb; }
    void SetCustomOpVerb(const std::string& v) { m.CustomOpVerb = v; }
    std::string GetVars() const { return JoinLines(m.Vars); }
    void SetVars(const std::string& v) { m.Vars = SplitLines(v); }
    std::string GetVarsContentType() const { return m.VarsContentType; }
    void SetVarsContentType(const std::string& v) { m.VarsContentType = v; }
    std::string GetPostDataContentType() const { return m.PostDataContentType; }
    void SetPostDataContentType(const std::string& v) { m.PostDataContentType = v; }
    std::string GetUserAgent() const { return m.UserAgent; }
    void SetUserAgent(const std::string& v) { m.UserAgent = v; }
    bool GetSaveUsernamePassword() const { return m.SaveUsernamePassword; }
    void SetSaveUsernamePassword(bool v) { m.SaveUsernamePassword = v; }
    bool GetSaveProxyUsernamePassword() const { return m.SaveProxyUsernamePassword; }
    void SetSaveProxyUsernamePassword(bool v) { m.SaveProxyUsernamePassword = v; }
    bool GetProxyAuthenticationFallback() const { return m.ProxyAuthenticationFallback; }
    void SetProxyAuthenticationFallback(bool v) { m.ProxyAuthenticationFallback = v; }
    bool GetRefresh() const { return m.Refresh; }
    void SetRefresh(bool v) { m.Refresh = v; }
    bool GetNoCache() const { return m.NoCache; }
    void SetNoCache(bool v) { m.NoCache = v; }
    bool GetSilent() const { return m.Silent; }
    void SetSilent(bool v) { m.Silent = v; }
    std::uint32_t GetTimeout() const { return m.Timeout; }
    void SetTimeout(std::uint32_t v) { m.Timeout = v; }
    std::int32_t GetMaxRedirections() const { return m.MaxRedirections; }
    void SetMaxRedirections(std::int32_t v) { m.MaxRedirections = v; }
    std::int32_t GetMaxCircularRedirections() const { return m.MaxCircularRedirections; }
    void SetMaxCircularRedirections(std::int32_t v) { m.MaxCircularRedirections = v; }

    void DefineProperties(vcl::TFiler& filer) override {
        vcl::TMemoryStream& post = m.PostData();
        filer.DefineBinaryProperty(
            "PostDataStream",
            [this](vcl::TStream& from) {
                vcl::TMemoryStream& target = m.PostData();
                target.Clear();
                target.CopyFrom(from, 0);
                target.SetPosition(0);
            },
            [&post](vcl::TStream& to) {
                post.SetPosition(0);
                to.CopyFrom(post, 0);
            },
            post.GetSize() > 0);
        for (const char* name : kCredentialProperties) {
            filer.DefineBinaryProperty(
                name, [](vcl::TStream&) {}, [](vcl::TStream&) {}, false);
        }
    }

private:
    TUrlMoniker& m;
};

vcl::TClass TUrlMonikerProperties::StaticClass() {
    using P = TUrlMonikerProperties;
    static const vcl::TPropertyTable props{{
        vcl::BooleanProperty<P>("Asynchronous", &P::GetAsynchronous, &P::SetAsynchronous, false),
        vcl::StringProperty<P>("URL", &P::GetURL, &P::SetURL),
        vcl::BooleanProperty<P>("AvoidReallocation", &P::GetAvoidReallocation,
                                &P::SetAvoidReallocation, true),
        vcl::IntegerProperty<P, std::int32_t>("BufferSize", &P::GetBufferSize, &P::SetBufferSize,
                                              4096),
        vcl::IntegerProperty<P, std::int32_t>("BufferIncrement", &P::GetBufferIncrement,
                                              &P::SetBufferIncrement, 65536),
        vcl::EnumProperty<P, TUrlMonikerOperation>("Operation", kOperations, &P::GetOperation,
                                                   &P::SetOperation, TUrlMonikerOperation::umGet),
        vcl::StringProperty<P>("CustomOpVerb", &P::GetCustomOpVerb, &P::SetCustomOpVerb),
        vcl::StringProperty<P>("Vars", &P::GetVars, &P::SetVars),
        vcl::StringProperty<P>("VarsContentType", &P::GetVarsContentType, &P::SetVarsContentType),
        vcl::StringProperty<P>("PostDataContentType", &P::GetPostDataContentType,
                               &P::SetPostDataContentType),
        vcl::StringProperty<P>("UserAgent", &P::GetUserAgent, &P::SetUserAgent),
        vcl::BooleanProperty<P>("SaveUsernamePassword", &P::GetSaveUsernamePassword,
                                &P::SetSaveUsernamePassword, true),
        vcl::BooleanProperty<P>("SaveProxyUsernamePassword", &P::GetSaveProxyUsernamePassword,
                                &P::SetSaveProxyUsernamePassword, false),
        vcl::BooleanProperty<P>("ProxyAuthenticationFallback", &P::GetProxyAuthenticationFallback,
                                &P::SetProxyAuthenticationFallback, true),
        vcl::BooleanProperty<P>("Refresh", &P::GetRefresh, &P::SetRefresh, true),
        vcl::BooleanProperty<P>("NoCache", &P::GetNoCache, &P::SetNoCache, false),
        vcl::BooleanProperty<P>("Silent", &P::GetSilent, &P::SetSilent, true),
        vcl::IntegerProperty<P, std::uint32_t>("Timeout", &P::GetTimeout, &P::SetTimeout, 0),
        vcl::IntegerProperty<P, std::int32_t>("MaxRedirections", &P::GetMaxRedirections,
                                              &P::SetMaxRedirections, 100),
        vcl::IntegerProperty<P, std::int32_t>("MaxCircularRedirections",
                                              &P::GetMaxCircularRedirections,
                                              &P::SetMaxCircularRedirections, 2),
    }};
    static const vcl::TClassInfo info{"TUrlMoniker", vcl::TPersistent::StaticClass(),
                                      vcl::TConstructorKind::kNone, nullptr, &props};
    return &info;
}

}  // namespace

void TUrlMoniker::SaveToStream(vcl::TStream& stream) {
    TUrlMonikerProperties properties(*this);
    Zem::SavePersistentToStream(properties, stream);
}

void TUrlMoniker::LoadFromStream(vcl::TStream& stream) {
    TUrlMonikerProperties properties(*this);
    Zem::LoadPersistentFromStream(properties, stream, false);
}

}  // namespace Services
