// The table builder of a category's result list: group rows are read through the group item's
// properties, rows of the category's own item class (and a row measured without an item) through
// that class's, any other row through its own class's. UI thread only.
#pragma once

#include "search/BaseViewItem.h"
#include "search/ResultFrame.h"

namespace search {

template <typename Item>
class TItemTableBuilder : public TResultFrameTableBuilder {
public:
    using TResultFrameTableBuilder::TResultFrameTableBuilder;
    vcl::TClass GetItemClass() override {
        if (BuildingGroupRow()) {
            return TViewGroupItem::StaticClass();
        }
        vcl::TObject* object = GetCurrentObject();
        return object == nullptr || dynamic_cast<Item*>(object) != nullptr
                   ? Item::StaticClass()
                   : TResultFrameTableBuilder::GetItemClass();
    }
};

}  // namespace search
