// Web-search requests: a category's URL template (and POST data template) filled for one
// query, with the query escaped for use inside a URL. The program's own, smaller expansion for
// its web-search pages is ExpandWebSearchURL.
// Thread-safe: every call makes its own escaper; nothing is shared.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Zem/EscapeString.h"

namespace App {

// URL escaping for toolbar URLs: the base escape, and also "&", "," and "/" as "%26", "%2c",
// "%2f". "+" stays as it is (the query placeholders rewrite it).
class TEscapeStringToolbarURL : public Zem::TEscapeStringURL {
public:
    void EscapeUnit(const std::uint8_t* src, std::int32_t remaining, std::int32_t& consumed,
                    std::int32_t& outLen, const std::uint8_t*& out) override;
};

// The toolbar settings that fill the personal placeholders of a request.
struct TWebSearchSettings {
    std::string country;
    std::string zipCode;
    std::int32_t resultsPerPage = 10;
    std::string localAddress;  // "%IP%"
};

struct TWebSearchRequest {
    std::string url;
    std::string postData;
};

// query is text of the ANSI code page. browserHandle: the window of the browser that shows the
// results, if any. With skipPersonal, "%COUNTRY%", "%ZIPCODE%", "%IP%" and "%BROWSERHANDLE%"
// stay in the text.
TWebSearchRequest BuildWebSearchRequest(const std::string& query, const std::string& urlTemplate,
                                        const std::string& postTemplate,
                                        std::optional<std::int64_t> browserHandle,
                                        bool skipPersonal, const TWebSearchSettings& settings);

// The program's expansion (language and edition of the version information given by the
// caller): "%QUERY%", "%QUERY_DBLESCAPE%", "%QUERYTRIPLEENCODED%", "%LANGUAGE%", "%EDITION%",
// "%RESULTS_PER_PAGE%" (always "10") and "%ENCODED_UTF8_QUERY%".
std::string ExpandWebSearchURL(const std::string& query, const std::string& urlTemplate,
                               const std::string& language, const std::string& edition);

}  // namespace App
