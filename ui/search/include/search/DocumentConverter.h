// What the files preview asks of the document converter thread: convert a document to HTML, or
// extract the text of a file-information object, off the UI thread, one job at a time; a new
// job or Cancel drops the one before, so only the newest job's result arrives, on the UI
// thread. UI thread only; the program's converter is the readers' one process-wide thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "readers/FileInfo.h"
#include "readers/extractors/ConversionFailure.h"

namespace Readers {
class TDocumentConverterThread;
}

namespace search {

class IDocumentConverter {
public:
    // The HTML file made and whether the document is copy-protected.
    using TConvertedHandler = std::function<void(const std::string& htmlFile, bool copyProtected)>;
    // The text that was extracted.
    using TTextHandler = std::function<void(const std::string& text)>;
    // Why the file gave no preview: encrypted, damaged, unsupported or another failure.
    using TErrorHandler = std::function<void(Readers::TConversionFailure failure)>;

    virtual ~IDocumentConverter() = default;
    virtual void Cancel() = 0;
    virtual void StartConversion(const std::string& fileName, const std::string& mimeType,
                                 TConvertedHandler onDone, TErrorHandler onError) = 0;
    virtual void StartTextExtraction(const std::string& fileName,
                                     std::unique_ptr<Readers::TZemFileInfo> fileInfo,
                                     TTextHandler onText, TErrorHandler onError) = 0;
};

// Runs a delivery on the UI thread later.
using TUiPoster = std::function<void(std::function<void()>)>;
// A converter over a converter thread whose handlers run on its own thread: every result is
// posted, and a result whose job is no longer the newest (a later job or Cancel) is dropped.
std::unique_ptr<IDocumentConverter> CreateThreadDocumentConverter(
    Readers::TDocumentConverterThread& thread, TUiPoster poster);
// The process-wide converter thread of the readers, its results posted to the UI thread.
IDocumentConverter& GetPreviewDocumentConverter();

}  // namespace search
