// The converter of PDF documents, over poppler's C++ interface: one page of placed text runs
// per document page (the text device puts them in reading order), the document information
// under the library's field names, copy protection from the document's permissions. Every
// conversion opens its own document, so one converter may run on several threads.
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
