// The converter of RTF documents, over the RTF reader that the mail and file readers use too:
// the document's text as paragraphs, its information group as document information.
#pragma once

#include "ConvertersFactory.h"

namespace DudovOduvuzaruvNS {

class RTFConverter : public BaseConverter {
public:
    explicit RTFConverter(const std::string& temporaryFolder);

protected:
    void vConvert(const ConvertParams& params) const override;
};

}  // namespace DudovOduvuzaruvNS
