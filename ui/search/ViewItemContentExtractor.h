// The base of the content extractors that previews run on the preview thread: an item's content
// written into a byte stream with its MIME type, or a status answered instead; the cancel check
// that extractors poll to stop early. An extractor runs on the preview thread; the item it
// serves is kept alive by the preview job that runs it.
#pragma once

#include <cstdint>
#include <string>

namespace search {

class TViewItem;

// The status of a preview start: 0 shown or started; other values select a status page of the
// browser frame (2 no quick preview, 3 file not found, 4 error while previewing, ...).
using TPreviewStatus = std::uint8_t;
enum : TPreviewStatus {
    kPreviewShown = 0,
    kPreviewLoading = 1,
    kPreviewNotAvailable = 2,
    kPreviewFileNotFound = 3,
    kPreviewError = 4,
    kPreviewCopyProtected = 5,
    kPreviewDriveNotAvailable = 8,
    kPreviewIndexedNoPreview = 11,
};

class IPreviewCancelCheck {
public:
    virtual bool IsCancelled() const = 0;

protected:
    ~IPreviewCancelCheck() = default;
};

class TViewItemContentExtractor {
public:
    explicit TViewItemContentExtractor(TViewItem& item) : item_(item) {}
    virtual ~TViewItemContentExtractor() = default;
    TViewItem& Item() const { return item_; }
    // Writes the content into stream and sets its MIME type; the status of the preview.
    virtual TPreviewStatus ExtractContent(std::string& stream, const IPreviewCancelCheck& cancel,
                                          std::string& mimeType) = 0;
    // ExtractContent with the stream emptied first.
    static TPreviewStatus ExtractInto(TViewItemContentExtractor& extractor, std::string& stream,
                                      const IPreviewCancelCheck& cancel, std::string& mimeType) {
        stream.clear();
        return extractor.ExtractContent(stream, cancel, mimeType);
    }

private:
    TViewItem& item_;
};

}  // namespace search
