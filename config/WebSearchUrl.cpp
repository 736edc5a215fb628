#include "appconfig/WebSearchUrl.h"

#include "Zem/StringHelpers.h"
#include "appconfig/Branding.h"
#include "platform/Locale.h"
#include "platform/Utf16.h"

namespace App {

void TEscapeStringToolbarURL::EscapeUnit(const std::uint8_t* src, std::int32_t remaining,
                                         std::int32_t& consumed, std::int32_t& outLen,
                                         const std::uint8_t*& out) {
    TEscapeStringURL::EscapeUnit(src, remaining, consumed, outLen, out);
    const std::uint8_t c = *src;
    if (c == '&' || c == ',' || c == '/') {
        static const char kHex[] = "0123456789abcdef";
        std::uint8_t* text = GetBuffer(3);
        text[0] = '%';
        text[1] = static_cast<std::uint8_t>(kHex[c >> 4]);
        text[2] = static_cast<std::uint8_t>(kHex[c & 15]);
        outLen = 3;
        out = text;
    }
}

namespace {

std::string Replace(const std::string& text, const char* placeholder, const std::string& value) {
    return Zem::ReplaceAllIgnoreCase(text, placeholder, value);
}

std::string PlusAsEscape(const std::string& escaped) {
    std::string result;
    for (char c : escaped) {
        if (c == '+') {
            result += "%2B";
        } else {
            result += c;
        }
    }
    return result;
}

std::string Utf8Query(const std::string& ansiQuery) {
    return platform::Utf16ToUtf8(platform::AnsiToWide(ansiQuery));
}

std::string ExpandTemplate(const std::string& text, const std::string& query,
                           std::optional<std::int64_t> browserHandle, bool skipPersonal,
                           const TWebSearchSettings& settings) {
    TEscapeStringToolbarURL escaper;
    const std::string q = PlusAsEscape(escaper.Escape(query));
    const std::string qd = escaper.Escape(q);
    std::string result = Replace(text, "%QUERY%", q);
    result = Replace(result, "%QUERY_DBLESCAPE%", qd);
    result = ExpandBrandingPlaceholders(result);
    result = Replace(result, "%RESULTS_PER_PAGE%", std::to_string(settings.resultsPerPage));
    result = Replace(result, "%ENCODED_UTF8_QUERY%", escaper.Escape(Utf8Query(query)));
    if (!skipPersonal) {
        result = Replace(result, "%COUNTRY%", settings.country);
        result = Replace(result, "%ZIPCODE%", settings.zipCode);
        result = Replace(result, "%IP%", settings.localAddress);
        result = Replace(result, "%BROWSERHANDLE%",
                         browserHandle ? std::to_string(*browserHandle) : std::string());
    }
    return result;
}

}  // namespace

TWebSearchRequest BuildWebSearchRequest(const std::string& query, const std::string& urlTemplate,
                                        const std::string& postTemplate,
                                        std::optional<std::int64_t> browserHandle,
                                        bool skipPersonal, const TWebSearchSettings& settings) {
    TWebSearchRequest request;
    if (!urlTemplate.empty()) {
        request.url = ExpandTemplate(urlTemplate, query, browserHandle, skipPersonal, settings);
    }
    if (!postTemplate.empty()) {
        request.postData =
            ExpandTemplate(postTemplate, query, browserHandle, skipPersonal, settings);
    }
    return request;
}

std::string ExpandWebSearchURL(const std::string& query, const std::string& urlTemplate,
                               const std::string& language, const std::string& edition) {
    if (urlTemplate.empty()) {
        return std::string();
    }
    TEscapeStringToolbarURL escaper;
    const std::string q = PlusAsEscape(escaper.Escape(query));
    const std::string qd = escaper.Escape(q);
    const std::string qt = escaper.Escape(qd);
    std::string result = Replace(urlTemplate, "%QUERY%", q);
    result = Replace(result, "%QUERY_DBLESCAPE%", qd);
    result = Replace(result, "%QUERYTRIPLEENCODED%", qt);
    result = Replace(result, "%LANGUAGE%", language);
    result = Replace(result, "%EDITION%", edition);
    result = Replace(result, "%RESULTS_PER_PAGE%", "10");
    result = Replace(result, "%ENCODED_UTF8_QUERY%", escaper.Escape(Utf8Query(query)));
    return result;
}

}  // namespace App
