// The converter of PowerPoint 97-2003 presentations (OLE compound files holding "Current User"
// and "PowerPoint Document"): one page per slide with its shapes as positioned tables, its
// header and footer boxes, then the text of its notes page. All the reading state of one
// conversion lives in a PPTDocument made and destroyed by vConvert, so one converter may run
// conversions on several threads.
#pragma once

#include "ConvertersFactory.h"

namespace DudovOduvuzaruvNS {

class PPTConverter : public BaseConverter {
public:
    explicit PPTConverter(const std::string& temporaryFolder);

protected:
    void vConvert(const ConvertParams& params) const override;
};

}  // namespace DudovOduvuzaruvNS
