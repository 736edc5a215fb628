// The pictures a previewed message embeds ("cid:" references): taken from the message's own
// parts when its preview is made, served to the embedded browser from memory, never from a
// path the message names. Thread-safe: the preview thread sets them, the UI thread serves them
// (one lock).
#pragma once

#include <map>
#include <string>

#include "readers/mail/MboxMessages.h"

namespace search::email {

inline constexpr char kInlineImageScheme[] = "cid";

struct TInlineImage {
    std::string mimeType;
    std::string data;
};
// Content ID (without its angle brackets) to picture.
using TInlineImages = std::map<std::string, TInlineImage>;

// The parts of a message's text (headers and body) that carry a Content-ID and an "image/"
// type, decoded; attached messages are not searched (their pictures are theirs).
TInlineImages InlineImagesOf(const std::string& rawMessage);

// The pictures of the message previewed last, in place of the ones before.
void SetInlineImages(TInlineImages images);

// The content ID of a "cid:" address (angle brackets taken off); false for another address.
bool ContentIdOfUrl(const std::string& url, std::string& id);

// Answers "cid:<content ID>" with a picture of the message previewed last; false otherwise.
bool ServeInlineImage(const std::string& url, std::string& mimeType, std::string& data);

}  // namespace search::email
