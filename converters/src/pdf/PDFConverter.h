// The converter of PDF documents, over poppler's C++ interface: per document page, its words as
// placed runs (the XHTML form places them, the text device puts them in reading order) or, when
// only the text is asked for, the page's text in poppler's own reading order (as fast as its
// text tools); the document information under the library's field names, copy protection from the
// document's permissions. poppler reads the document in a child process (ReaderChild.h), so that
// a page that never ends is ended at the stop flag. Every conversion opens its own document, so
// one converter may run on several threads.
#pragma once

#include "ConvertersFactory.h"

namespace DudovOduvuzaruvNS {

class PDFConverter : public BaseConverter {
public:
    explicit PDFConverter(const std::string& temporaryFolder);

    // The reading that the reader's child does, here in this process (for fuzzing): what it
    // gives (its words placed or its pages' text), as WriteDocument reads it back; it stops
    // between pages at the stop flag (when given) and once the records outgrow their bound
    // (16 MB and 64 bytes a byte of the document).
    static void ReadDocument(const std::string& bytes, bool placed, std::string& data,
                             const bool* stop = nullptr);
    // Writes what ReadDocument made as the conversion's events.
    static void WriteDocument(const std::string& data, const ConvertParams& params);

protected:
    void vConvert(const ConvertParams& params) const override;
};

}  // namespace DudovOduvuzaruvNS
