#include "search/categories/email/InlineImages.h"

#include <mutex>

#include "Zem/StringHelpers.h"
#include "vcl/StringCompare.h"

namespace search::email {
namespace {

std::mutex& ImagesLock() {
    static std::mutex lock;
    return lock;
}

TInlineImages& Images() {
    static TInlineImages images;
    return images;
}

// "<id>" or "id" as the id.
std::string ContentIdOf(const std::string& value) {
    std::string id = Zem::Trim(value);
    if (id.size() >= 2 && id.front() == '<' && id.back() == '>') {
        id = Zem::Trim(id.substr(1, id.size() - 2));
    }
    return id;
}

}  // namespace

TInlineImages InlineImagesOf(const std::string& rawMessage) {
    TInlineImages images;
    Readers::TMIMEDecoder decoder;
    decoder.Run(rawMessage);
    for (const auto& part : decoder.Parts) {
        const std::string type = vcl::AsciiLowerCase(
            Zem::Trim(part->ContentType.substr(0, part->ContentType.find(';'))));
        const std::string id = ContentIdOf(Readers::GetHeaderValue(part->Headers, "Content-ID:"));
        if (id.empty() || type.rfind("image/", 0) != 0 || images.count(id) != 0) {
            continue;
        }
        images.emplace(id, TInlineImage{type, part->GetContent()});
    }
    return images;
}

void SetInlineImages(TInlineImages images) {
    std::lock_guard<std::mutex> hold(ImagesLock());
    Images() = std::move(images);
}

bool ContentIdOfUrl(const std::string& url, std::string& id) {
    const std::string prefix = std::string(kInlineImageScheme) + ":";
    if (url.size() <= prefix.size() ||
        vcl::AsciiLowerCase(url.substr(0, prefix.size())) != prefix) {
        return false;
    }
    id = ContentIdOf(url.substr(prefix.size()));
    return !id.empty();
}

bool ServeInlineImage(const std::string& url, std::string& mimeType, std::string& data) {
    std::string id;
    if (!ContentIdOfUrl(url, id)) {
        return false;
    }
    std::lock_guard<std::mutex> hold(ImagesLock());
    const auto found = Images().find(id);
    if (found == Images().end()) {
        return false;
    }
    mimeType = found->second.mimeType;
    data = found->second.data;
    return true;
}

}  // namespace search::email
