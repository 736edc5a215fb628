// The converter of PDF documents, over poppler's C++ interface: per document page, its words as
// placed runs (the XHTML form places them, the text device puts them in reading order) or, when
// only the text is asked for, the page's text in poppler's own reading order (as fast as its
// text tools); the document information under the library's field names, copy protection from the
// document's permissions. Every conversion opens its own document, so one converter may run on
// several threads.
#pragma once

#include "ConvertersFactory.h"

namespace DudovOduvuzaruvNS {

class PDFConverter : public BaseConverter {
public:
    explicit PDFConverter(const std::string& temporaryFolder);

protected:
    void vConvert(const ConvertParams& params) const override;
};

}  // namespace DudovOduvuzaruvNS
