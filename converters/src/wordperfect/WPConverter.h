// The converter of WordPerfect documents, over libwpd's document interface: paragraphs, lists,
// tables, fonts and character attributes; headers and footers marked as such, notes and
// comments as notes. The reading state of a conversion lives in vConvert.
#pragma once

#include "ConvertersFactory.h"

namespace DudovOduvuzaruvNS {

class WPConverter : public BaseConverter {
public:
    explicit WPConverter(const std::string& temporaryFolder);

protected:
    void vConvert(const ConvertParams& params) const override;
};

}  // namespace DudovOduvuzaruvNS
