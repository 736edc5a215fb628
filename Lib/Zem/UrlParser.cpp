#include "Zem/UrlParser.h"

#include <algorithm>
#include <array>
#include "vcl/StringCompare.h"

namespace Zem {

namespace {

constexpr std::array<const char*, 8> kHierarchicalSchemes = {
    "ftp", "http", "gopher", "nntp", "telnet", "wais", "file", "prospero"};

bool IsBlank(char c) {
    return c == ' ' || (static_cast<unsigned char>(c) < 32 && c != 0);
}

std::string Trim(const std::string& s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && IsBlank(s[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(s[end - 1])) {
        --end;
    }
    return s.substr(begin, end - begin);
}

bool IsSchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Splits text at the first sep: before stays in text, after is returned; found tells whether.
std::string SplitAt(std::string& text, char sep, bool& found) {
    const std::size_t at = text.find(sep);
    found = at != std::string::npos;
    if (!found) {
        return {};
    }
    std::string after = text.substr(at + 1);
    text.erase(at);
    return after;
}

}  // namespace

TUrlParserEx::TUrlParserEx(const std::string& url, TUrlParserEx* base) : m_base(base) {
    std::string text = url;
    std::replace(text.begin(), text.end(), '\\', '/');
    text = Trim(text);
    if (!text.empty() && (text.front() == '\'' || text.front() == '"')) {
        const char quote = text.front();
        text.erase(0, 1);
        if (!text.empty() && text.back() == quote) {
            text.pop_back();
        }
    }
    m_url = text;
}

bool TUrlParserEx::IsHierarchical() const {
    const std::string scheme = vcl::AsciiLowerCase(m_scheme);
    return std::any_of(kHierarchicalSchemes.begin(), kHierarchicalSchemes.end(),
                       [&scheme](const char* s) { return scheme == s; });
}

void TUrlParserEx::Parse() {
    m_scheme.clear();
    m_netLocation.clear();
    m_userName.clear();
    m_password.clear();
    m_path.clear();
    m_parameters.clear();
    m_query.clear();
    m_fragment.clear();
    m_fileName.clear();
    m_fullUrl.clear();
    m_absolutePath = false;
    m_relative = false;

    std::string rest = m_url;
    bool found = false;
    m_fragment = SplitAt(rest, '#', found);

    // The scheme: from the second character, scheme characters up to a ":".
    const std::string lowered = vcl::AsciiLowerCase(Trim(rest));
    bool haveScheme = false;
    if (lowered.size() >= 2) {
        std::size_t i = 1;
        while (i < lowered.size() && IsSchemeChar(lowered[i])) {
            ++i;
        }
        if (i < lowered.size() && lowered[i] == ':') {
            haveScheme = true;
            m_scheme = lowered.substr(0, i);
            // The remainder comes from the text before lower-casing, after the same ":".
            const std::size_t colon = rest.find(':');
            rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
        }
    }
    m_relative = !haveScheme;

    m_query = SplitAt(rest, '?', found);

    if (IsHierarchical() || m_relative) {
        if (rest.compare(0, 2, "//") == 0) {
            const std::size_t slash = rest.find('/', 2);
            if (slash == std::string::npos) {
                m_netLocation = rest.substr(2);
                rest.clear();
            } else {
                m_netLocation = rest.substr(2, slash - 2);
                rest.erase(0, slash);
            }
            if (!m_relative) {
                const std::size_t at = m_netLocation.find('@');
                if (at != std::string::npos) {
                    std::string credentials = m_netLocation.substr(0, at);
                    m_netLocation.erase(0, at + 1);
                    const std::size_t colon = credentials.find(':');
                    if (colon == std::string::npos) {
                        m_userName = credentials;
                    } else {
                        m_userName = credentials.substr(0, colon);
                        m_password = credentials.substr(colon + 1);
                    }
                }
            }
        }
    } else {
        m_netLocation = rest;
        rest.clear();
    }

    const std::size_t semicolon = rest.find(';');
    if (semicolon != std::string::npos && semicolon + 1 < rest.size()) {
        m_parameters = rest.substr(semicolon + 1);
        rest.erase(semicolon);
    }

    if (!rest.empty() && rest.front() == '/') {
        m_path = rest.substr(1);
        m_absolutePath = true;
    } else {
        m_path = rest;
    }

    if (!m_path.empty() && m_path.back() != '/') {
        const std::size_t slash = m_path.rfind('/');
        m_fileName = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    }

    Rebuild();
}

void TUrlParserEx::Rebuild() {
    if (m_base != nullptr && m_relative) {
        Resolve();
    }
    std::string full;
    if (!m_scheme.empty()) {
        full = m_scheme + (IsHierarchical() ? "://" : ":");
    }
    full += m_netLocation;
    if (!m_path.empty() || m_relative) {
        full += "/" + Trim(m_path);
    }
    if (!m_parameters.empty()) {
        full += ";" + m_parameters;
    }
    if (!m_query.empty()) {
        full += "?" + m_query;
    }
    if (!m_fragment.empty()) {
        full += "#" + m_fragment;
    }
    m_fullUrl = full;
    m_parsed = true;
}

void TUrlParserEx::Resolve() {
    TUrlParserEx& base = *m_base;
    base.EnsureParsed();
    if (m_url.empty()) {
        m_fragment = base.m_fragment;
        m_netLocation = base.m_netLocation;
        m_parameters = base.m_parameters;
        m_path = base.m_path;
        m_query = base.m_query;
        m_scheme = base.m_scheme;
        m_absolutePath = base.m_absolutePath;
        return;
    }
    m_scheme = base.m_scheme;
    if (!m_netLocation.empty()) {
        return;
    }
    m_netLocation = base.m_netLocation;
    if (m_absolutePath) {
        return;
    }
    if (m_path.empty()) {
        m_path = base.m_path;
        m_absolutePath = base.m_absolutePath;
        if (!m_parameters.empty()) {
            return;
        }
        m_parameters = base.m_parameters;
        if (m_query.empty()) {
            m_query = base.m_query;
        }
        return;
    }
    const std::size_t slash = base.m_path.rfind('/');
    const std::string baseDirectory =
        slash == std::string::npos ? std::string() : base.m_path.substr(0, slash + 1);
    TSegmentFIFO segments;
    segments.Merge(baseDirectory, m_path);
    std::string path;
    std::string segment;
    bool first = true;
    while (segments.Pop(segment)) {
        if (!first) {
            path += "/";
        }
        path += segment;
        first = false;
    }
    m_path = path;
    m_absolutePath = true;
}

void TUrlParserEx::EnsureParsed() {
    if (!m_parsed) {
        Parse();
    }
}

std::string TUrlParserEx::GetScheme() {
    EnsureParsed();
    return m_scheme;
}

std::string TUrlParserEx::GetFileName() {
    EnsureParsed();
    return m_fileName;
}

std::string TUrlParserEx::GetFragment() {
    EnsureParsed();
    return m_fragment;
}

std::string TUrlParserEx::GetFullURL() {
    EnsureParsed();
    return m_fullUrl;
}

std::string TUrlParserEx::GetParameters() {
    EnsureParsed();
    return m_parameters;
}

std::string TUrlParserEx::GetQuery() {
    EnsureParsed();
    return m_query;
}

std::string TUrlParserEx::GetNetLocation() {
    EnsureParsed();
    return m_netLocation;
}

std::string TUrlParserEx::GetPath() {
    EnsureParsed();
    return m_path;
}

bool TUrlParserEx::IsRelative() {
    EnsureParsed();
    return m_relative;
}

bool TUrlParserEx::IsAbsolutePath() {
    EnsureParsed();
    return m_absolutePath;
}

void TSegmentFIFO::PushPath(const std::string& path, std::int32_t flag) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            break;
        }
        Push(path.substr(start, slash - start), flag);
        start = slash + 1;
    }
    if (start < path.size()) {
        Push(path.substr(start), flag);
    }
}

void TSegmentFIFO::RemoveAll(const std::string& text) {
    m_segments.erase(std::remove_if(m_segments.begin(), m_segments.end(),
                                    [&text](const TSegment& s) { return s.Text == text; }),
                     m_segments.end());
}

void TSegmentFIFO::RemoveDotDots() {
    // Removing a pair and scanning again from the first segment is the same as one pass that
    // cancels each ".." against the nearest kept segment before it that is not "..".
    std::deque<TSegment> kept;
    for (TSegment& segment : m_segments) {
        if (segment.Text == ".." && !kept.empty() && kept.back().Text != "..") {
            kept.pop_back();
        } else {
            kept.push_back(std::move(segment));
        }
    }
    m_segments = std::move(kept);
}

void TSegmentFIFO::Merge(const std::string& baseDirectory, const std::string& relativePath) {
    Clear();
    PushPath(baseDirectory, 0);
    PushPath(relativePath, 1);
    if (!relativePath.empty() && relativePath.back() == '/') {
        Push(std::string(), 1);
    }
    if (!m_segments.empty() && (m_segments.back().Text == "." || m_segments.back().Text == "..")) {
        Push(std::string(), 1);
    }
    RemoveAll(".");
    RemoveDotDots();
    if (m_segments.empty()) {
        Push(std::string(), 0);
    } else if (m_segments.back().Flag == 0) {
        Push(std::string(), 0);
    }
}

bool TSegmentFIFO::Peek(std::string& text) const {
    if (m_segments.empty()) {
        text.clear();
        return false;
    }
    text = m_segments.front().Text;
    return true;
}

bool TSegmentFIFO::Pop(std::string& text) {
    if (!Peek(text)) {
        return false;
    }
    m_segments.pop_front();
    return true;
}

}  // namespace Zem
