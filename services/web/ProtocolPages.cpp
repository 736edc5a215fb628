/*
 * Keeps generated pages in memory under addresses of their own until they are asked for. The load
 * functions wrap their content in a stream and register it, which yields the address;
 * ServeProtocolPage finds the page by that address, removes it and returns its bytes and type.
 * Each page can therefore be served once. All calls share one registry, whose map is guarded by a
 * mutex.
 */
#include "services/ProtocolPages.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

namespace Services {

namespace {

struct Page {
    std::unique_ptr<vcl::TStream> stream;
    std::string mimeType;
    std::int32_t number = 0;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Page> pages;  // ordered by address, compared byte by byte
    std::atomic<std::int32_t> counter{0};
};

Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

constexpr std::size_t kMaxMimeType = 1023;

}  // namespace

// The control id is padded to eight hex digits: id 255 and number 3 give 000000FF|3 after the
// scheme and colon. ServeProtocolPage compares this text exactly, so a change of format must suit
// both.
std::string BuildProtocolPageUrl(std::uint32_t controlId, std::int32_t number) {
    char text[64];
    std::snprintf(text, sizeof text, "%s:%08X|%d", kOwnProtocol, controlId, number);
    return text;
}

std::string RegisterProtocolPage(std::uint32_t controlId, std::unique_ptr<vcl::TStream> page,
                                 const std::string& mimeType) {
    Registry& registry = GetRegistry();
    // The counter is atomic and can be raised before the lock is taken. It is shared by all
    // controls.
    const std::int32_t number = registry.counter.fetch_add(1);
    const std::string url = BuildProtocolPageUrl(controlId, number);
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.pages[url] = Page{std::move(page), mimeType, number};
    return url;
}

// With ownsStream the stream is moved out, the caller's pointer becomes null and count is not
// used. Otherwise the caller keeps the stream and a copy is registered; a null stream gives an
// empty page.
std::string LoadFromStream(std::uint32_t controlId, std::unique_ptr<vcl::TStream>& stream,
                           const std::string& mimeType, bool ownsStream, std::int64_t count) {
    if (ownsStream) {
        return RegisterProtocolPage(controlId, std::move(stream), mimeType);
    }
    auto copy = std::make_unique<vcl::TMemoryStream>();
    if (stream) {
        copy->CopyFrom(*stream, count);
    }
    return RegisterProtocolPage(controlId, std::move(copy), mimeType);
}

std::string LoadFromString(std::uint32_t controlId, const std::string& text,
                           const std::string& mimeType) {
    auto stream = std::make_unique<vcl::TMemoryStream>();
    if (!text.empty()) {
        // The closing zero is stored too, so "abc" takes 4 bytes and is served with it. Empty text
        // stores nothing.
        stream->WriteBuffer(text.c_str(), static_cast<std::int32_t>(text.size() + 1));
    }
    std::unique_ptr<vcl::TStream> owned = std::move(stream);
    return LoadFromStream(controlId, owned, mimeType, true, 0);
}

bool ServeProtocolPage(const std::string& url, std::string& mimeType, std::string& data) {
    const std::size_t schemeLength = sizeof kOwnProtocol - 1;
    // Requires at least one character after the scheme, which also keeps the substr for the key
    // within range.
    if (url.size() <= schemeLength) {
        return false;
    }
    std::string prefix = url.substr(0, schemeLength);
    // Case is ignored for the scheme alone; the rest must match the registered address, including
    // its upper-case hex digits.
    for (char& c : prefix) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    if (prefix != kOwnProtocol) {
        return false;
    }
    // The character after the scheme is skipped unchecked; the key always has the colon.
    const std::string key = std::string(kOwnProtocol) + ":" + url.substr(schemeLength + 1);
    Registry& registry = GetRegistry();
    Page page;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        const auto it = registry.pages.find(key);
        if (it == registry.pages.end()) {
            return false;
        }
        // Moved out and erased under one lock, so two requests cannot get the same page, and the
        // stream is read without holding up others.
        page = std::move(it->second);
        registry.pages.erase(it);
    }
    try {
        data.clear();
        if (page.stream) {
            const std::int64_t size = page.stream->GetSize();
            data.resize(static_cast<std::size_t>(size));
            page.stream->SetPosition(0);
            if (size > 0) {
                page.stream->ReadBuffer(data.data(), static_cast<std::int32_t>(size));
            }
        }
    } catch (const std::exception&) {
        // The page is already gone at this point, so a failed read cannot be repeated. The
        // caller's mimeType is left as it was, but data may have changed.
        return false;
    }
    mimeType = page.mimeType.substr(0, kMaxMimeType);
    return true;
}

// Counts the pages that were registered but not yet served.
std::size_t RegisteredProtocolPageCount() {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.pages.size();
}

// The counter keeps its value, so pages registered later do not reuse the addresses dropped here.
void FreeProtocolPages() {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.pages.clear();
}

}  // namespace Services
