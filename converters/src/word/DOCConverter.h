// The converter of Word binary documents (Word 6, 95 and 97 to 2003, in OLE compound files):
// opens the file, checks the file information block, refuses encrypted documents, builds the
// document's tables and converts its stories into device events. Each conversion keeps its
// state on its own stack, so one converter may run conversions on several threads.
#pragma once

#include "ConvertersFactory.h"

namespace DudovOduvuzaruvNS {

class DOCConverter : public BaseConverter {
public:
    explicit DOCConverter(const std::string& temporaryFolder);

protected:
    void vConvert(const ConvertParams& params) const override;
};

}  // namespace DudovOduvuzaruvNS
