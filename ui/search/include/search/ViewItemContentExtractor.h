// The base of the content extractors that previews run on the preview thread: an item's content
// written into a byte stream with its MIME type, or a status answered instead; the cancel check
// that extractors poll to stop early. An extractor is made on the UI thread and runs on the
// preview thread; the item it serves is kept alive by the preview job until its result is
// delivered.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/Stream.h"

namespace search {

class TViewItem;

// The status of a preview: 0 shown or started; 1 the extraction failed (an exception, a
// cancelled job, no stream); 2 and 3 no quick preview; 4 the file cannot be found; 5 reported
// like a failure. The preview frames choose the status page for each.
using TPreviewStatus = std::uint8_t;
enum : TPreviewStatus {
    kPreviewShown = 0,
    kPreviewFailed = 1,
    kPreviewNotAvailable = 2,
    kPreviewNoQuickPreview = 3,
    kPreviewFileNotFound = 4,
    kPreviewOtherFailure = 5,
};

class IPreviewCancelCheck {
public:
    virtual bool IsCancelled() const = 0;

protected:
    ~IPreviewCancelCheck() = default;
};

class TViewItemContentExtractor {
public:
    explicit TViewItemContentExtractor(TViewItem& item) : m_item(item) {}
    virtual ~TViewItemContentExtractor() = default;
    TViewItem& Item() const { return m_item; }
    // Writes the content into the stream and may change its MIME type; the preview status.
    // Runs on the preview thread: it reads only what it took from the item when it was made.
    virtual TPreviewStatus ExtractContent(vcl::TStream& stream, const IPreviewCancelCheck& cancel,
                                          std::string& mimeType) = 0;
    // ExtractContent, then the stream back at its start.
    static TPreviewStatus ExtractInto(TViewItemContentExtractor& extractor, vcl::TStream& stream,
                                      const IPreviewCancelCheck& cancel, std::string& mimeType) {
        const TPreviewStatus status = extractor.ExtractContent(stream, cancel, mimeType);
        stream.SetPosition(0);
        return status;
    }

private:
    TViewItem& m_item;
};

}  // namespace search
