#include "RegisteredSearchFrames.h"

#include "BaseViewItem.h"
#include "WebSearchFrames.h"

namespace search {

TRegisteredSearchFrame::TRegisteredSearchFrame(const TSearchFrameClass& frameClass,
                                               std::int32_t group)
    : Group(group), frameClass_(frameClass) {}

TRegisteredSearchFrame::~TRegisteredSearchFrame() {
    if (frame_) {
        frame_->FinalizeFrame();
        frame_.reset();
    }
}

TSearchFrm* TRegisteredSearchFrame::GetFrame() {
    if (!frame_) {
        frame_ = frameClass_.Create(nullptr);
        if (frame_) {
            frame_->InitializeFrame();
        }
    }
    return frame_.get();
}

bool TRegisteredSearchFrame::GetVisible() const {
    if (&frameClass_ == &CustomCategoryWebFrameClass()) {
        return GetCustomWebCategoryVisible(CategoryName);
    }
    return frameClass_.GetTabVisible();
}

void TRegisteredSearchFrame::SetVisible(bool visible) {
    if (&frameClass_ == &CustomCategoryWebFrameClass()) {
        SetCustomWebCategoryVisible(CategoryName, visible);
    } else {
        frameClass_.SetTabVisible(visible);
    }
}

std::string TRegisteredSearchFrame::GetCaption() const {
    std::string caption;
    frameClass_.GetTabCaption(caption);
    return caption.empty() ? caption_ : caption;
}

bool TRegisteredSearchFrameList::FindByClassName(const std::string& name,
                                                 std::int32_t& index) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (CompareTextUtf8(entries_[i]->FrameClass().ClassName(), name) == 0) {
            index = static_cast<std::int32_t>(i);
            return true;
        }
    }
    return false;
}

bool TRegisteredSearchFrameList::FindByCategoryId(const std::string& category,
                                                  std::int32_t& index) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::string name;
        entries_[i]->FrameClass().GetCategoryName(name);
        if (!name.empty() && CompareTextUtf8(name, category) == 0) {
            index = static_cast<std::int32_t>(i);
            return true;
        }
    }
    return false;
}

void TRegisteredSearchFrameList::Clear() {
    while (!entries_.empty()) {
        entries_.pop_back();
    }
}

TRegisteredSearchFrameList& GetRegisteredSearchFrames() {
    static TRegisteredSearchFrameList list;
    return list;
}

void ClearRegisteredSearchFrames() {
    GetRegisteredSearchFrames().Clear();
}

TRegisteredSearchFrame& RegisterSearchFrame(const TSearchFrameClass& frameClass, std::int32_t group,
                                            const std::string& caption, std::int32_t standardNumber,
                                            const std::string& categoryName,
                                            const std::string& iconName) {
    auto entry = std::make_unique<TRegisteredSearchFrame>(frameClass, group);
    std::string text = caption;
    if (text.empty()) {
        frameClass.GetTabCaption(text);
    }
    entry->SetCaption(text);
    entry->CategoryName = categoryName;
    if (entry->CategoryName.empty()) {
        frameClass.GetCategoryName(entry->CategoryName);
    }
    entry->Standard = standardNumber < 0 ? frameClass.IsStandardFrame() : standardNumber > 0;
    entry->IconName = iconName;
    TRegisteredSearchFrame& added = *entry;
    GetRegisteredSearchFrames().Add(std::move(entry));
    return added;
}

}  // namespace search
