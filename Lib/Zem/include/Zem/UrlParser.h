// A URL split into scheme, network location, path, parameters, query and fragment (the generic
// syntax of RFC 1808), a relative URL resolved against a base, and the full URL rebuilt from
// its parts. Parsing is lazy: the first getter parses.
// Not thread-safe: a parser belongs to one thread; a base parser must outlive its users.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "vcl/Object.h"

namespace Zem {

class TUrlParserEx : public vcl::TObject {
public:
    // Backslashes become "/", blanks at both ends and one pair of enclosing quotes go.
    explicit TUrlParserEx(const std::string& url, TUrlParserEx* base = nullptr);

    void Parse();

    std::string GetScheme();
    std::string GetFileName();
    // The last segment of the path (empty when the path ends with "/").
    std::string GetDocumentName() { return GetFileName(); }
    std::string GetFragment();
    std::string GetFullURL();
    std::string GetParameters();
    std::string GetQuery();
    std::string GetNetLocation();
    std::string GetPath();
    bool IsRelative();
    bool IsAbsolutePath();

    const std::string& GetURLText() const { return m_url; }

private:
    void EnsureParsed();
    void Rebuild();
    void Resolve();
    bool IsHierarchical() const;

    std::string m_url;
    TUrlParserEx* m_base;
    bool m_parsed = false;
    std::string m_scheme;
    std::string m_netLocation;
    std::string m_userName;
    std::string m_password;
    std::string m_path;
    std::string m_parameters;
    std::string m_query;
    std::string m_fragment;
    std::string m_fileName;
    std::string m_fullUrl;
    bool m_absolutePath = false;
    bool m_relative = false;
};

// The path segments of a merge, each marked as coming from the base path (0) or from the
// relative path (1).
class TSegmentFIFO : public vcl::TObject {
public:
    struct TSegment {
        std::string Text;
        std::int32_t Flag = 0;
    };

    void Clear() { m_segments.clear(); }
    void PushPath(const std::string& path, std::int32_t flag);
    void Push(const std::string& text, std::int32_t flag) { m_segments.push_back({text, flag}); }
    void RemoveAll(const std::string& text);
    void RemoveDotDots();
    void Merge(const std::string& baseDirectory, const std::string& relativePath);
    bool Peek(std::string& text) const;
    bool Pop(std::string& text);
    std::size_t GetCount() const { return m_segments.size(); }

private:
    std::deque<TSegment> m_segments;
};

}  // namespace Zem
