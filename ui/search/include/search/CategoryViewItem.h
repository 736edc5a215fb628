// The result item shape that several categories share: one preview frame class, one details
// frame class and one application icon for every item of the category.
#pragma once

#include <cstdint>

#include "gui/Bitmap.h"
#include "search/BaseViewItem.h"
#include "search/DetailsFrame.h"
#include "search/PreviewFrame.h"
#include "toolkit/images/ShellIcons.h"

namespace search {

template <typename Preview, typename Details, std::int32_t IconIndex>
class TCategoryViewItem : public TViewItem {
public:
    // The category's icon; false when it cannot be loaded.
    bool GetIcon(gui::TIcon& icon, std::int32_t width, std::int32_t height) override {
        toolkit::LoadApplicationIcon(icon, IconIndex, width, height);
        return !icon.Empty();
    }
    const TPreviewFrameClass* GetPreviewFrameClass() override {
        static const TPreviewFrameClassOf<Preview> cls;
        return &cls;
    }
    const TDetailsFrameClass* GetDetailsFrameClass() override {
        static const TDetailsFrameClassOf<Details> cls;
        return &cls;
    }
};

}  // namespace search
