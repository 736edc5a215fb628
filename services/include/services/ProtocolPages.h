// The embedded browser's own pages: every page the program shows (previews, status pages,
// results) is put into memory under a unique "qvex:" address and served once to the browser,
// never written to a temporary file.
// Thread-safe: the registry is guarded by its own lock; pages are registered on the UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vcl/Stream.h"

namespace Services {

constexpr char kOwnProtocol[] = "qvex";

// "qvex:<control id as 8 upper-case hex digits>|<page number>".
std::string BuildProtocolPageUrl(std::uint32_t controlId, std::int32_t number);

// Registers a page and returns its address; a page of the same address is replaced.
std::string RegisterProtocolPage(std::uint32_t controlId, std::unique_ptr<vcl::TStream> page,
                                 const std::string& mimeType);

// The page registration of a browser control: with ownsStream the registry takes the stream
// (count ignored); otherwise it copies count bytes from the stream's position (count 0: the
// whole stream from its start) and the caller keeps its stream.
std::string LoadFromStream(std::uint32_t controlId, std::unique_ptr<vcl::TStream>& stream,
                           const std::string& mimeType, bool ownsStream, std::int64_t count);
// The text and one terminating zero byte (nothing for an empty text).
std::string LoadFromString(std::uint32_t controlId, const std::string& text,
                           const std::string& mimeType);

// Answers a request of the browser: true with the page's bytes and MIME type (cut to 1,023
// characters) when the address names a registered page; the page is then gone, so each one is
// served exactly once. The scheme is matched without case, the rest exactly.
bool ServeProtocolPage(const std::string& url, std::string& mimeType, std::string& data);

// The number of pages waiting (tests).
std::size_t RegisteredProtocolPageCount();
// Frees every page (the end of the program, and tests).
void FreeProtocolPages();

}  // namespace Services
